/*
 * Gives a window a shape taken from a picture. A ShapeView child, transparent to the mouse, paints
 * the picture over the window. ShapeOf turns the picture's mask into a one-bit bitmap, which
 * becomes the widget's mask, so cut-away pixels are neither drawn nor hit. MakeTransparentMBS
 * first switches the window to frameless, on-top, non-focusable flags that bypass the window
 * manager. ShowWithoutActivating then maps it, and SyncWithDisplay waits for the server.
 */
#include "platform/framework/WindowShape.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/framework/PictureImpl_p.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/XcbExtension_p.h"

namespace platform {

namespace {

// Draws the shape picture over the whole window; the window's mask cuts away the rest.
class ShapeView : public QWidget {
public:
    explicit ShapeView(QWidget* parent) : QWidget(parent) {
        // Presses pass through the view to the window beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("tillowen-shape-view");
    }
    void setPicture(PicturePtr picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_) {
            QPainter p(this);
            p.drawImage(0, 0, picture_->impl().image);
        }
    }

private:
    PicturePtr picture_;
};

ShapeView* ViewOf(QWidget* top) {
    // Reuses the direct child found by its object name and creates it only on the first call. Each
    // call fits it to the window and raises it over the other children.
    auto* view = top->findChild<ShapeView*>("tillowen-shape-view", Qt::FindDirectChildrenOnly);
    if (!view) {
        view = new ShapeView(top);
    }
    view->setGeometry(top->rect());
    view->raise();
    view->show();
    return view;
}

// The opaque pixels of the picture: where its mask is darker than mid-grey.
QBitmap ShapeOf(const Picture& picture) {
    const QImage& image = picture.impl().image;
    const Picture* mask = picture.Mask();
    if (!mask) {
        QBitmap all(image.size());
        all.fill(Qt::color1);
        return all;
    }
    const QImage& m = mask->impl().image;
    // In MonoLSB, pixel x is bit x&7 of byte x>>3; for example, x = 10 sets bit 2 of byte 1.
    QImage bits(image.size(), QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, Qt::color0);
    bits.setColor(1, Qt::color1);
    bits.fill(0);
    // Only the overlap of picture and mask can be opaque; the rest stays 0 and is cut away.
    const int w = std::min(image.width(), m.width());
    const int h = std::min(image.height(), m.height());
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        uchar* out = bits.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // A grey level of 127 keeps the pixel; 128 and above cuts it.
            if (qGray(row[x]) < 128) {
                out[x >> 3] |= static_cast<uchar>(1u << (x & 7));
            }
        }
    }
    return QBitmap::fromImage(bits);
}

} // namespace

void SetHasNoShadowMBS(Window& window, bool noShadow) {
    if (QWidget* top = window.impl().top) {
        top->setWindowFlag(Qt::NoDropShadowWindowHint, noShadow);
    }
}

int MakeTransparentMBS(Window& window) {
    QWidget* top = window.impl().top;
    // Returns 0 before touching the window when the SHAPE extension is absent.
    if (!top || XcbExtensionOpcode("SHAPE") == 0) {
        return 0;
    }
    Qt::WindowFlags flags = top->windowFlags() | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                            Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // Compared first so that a window whose flags already match is not hidden by setWindowFlags.
    if (flags != top->windowFlags()) {
        // Changing the flags of a shown window hides it; the caller shows it again.
        top->setWindowFlags(flags);
    }
    top->setAttribute(Qt::WA_ShowWithoutActivating);
    top->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    return 1;
}

void SetShapePicture(Window& window, const PicturePtr& picture) {
    QWidget* top = window.impl().top;
    if (!top) {
        return;
    }
    ViewOf(top)->setPicture(picture);
    // A null picture empties the view but leaves any mask set earlier.
    if (picture) {
        top->setMask(ShapeOf(*picture));
    }
}

void ShowWithoutActivating(Window& window) {
    auto& impl = window.impl();
    QWidget* top = impl.top;
    if (!top || impl.closed) {
        return;
    }
    // Clearing pendingShow stops a delayed show queued by ShowKeepingFocus from mapping the window
    // again.
    impl.pendingShow = false;
    top->setAttribute(Qt::WA_ShowWithoutActivating);
    top->show();
    top->raise();
}

void SyncWithDisplay() {
    QGuiApplication::sync();
}

} // namespace platform
