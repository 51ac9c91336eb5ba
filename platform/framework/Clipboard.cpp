#include "platform/framework/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/framework/PictureImpl_p.h"

namespace platform {

PicturePtr Clipboard::Picture() const {
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        return nullptr;
    }
    return PictureFromImage(image);
}

bool Clipboard::PictureAvailable() const {
    return !QGuiApplication::clipboard()->image().isNull();
}

void Clipboard::SetPicture(const platform::Picture& picture) {
    // Deep copy: the clipboard keeps its own pixels, whatever happens to the picture later.
    QImage copy = CompositedImage(picture).copy();
    QGuiApplication::clipboard()->setImage(copy);
}

} // namespace platform
