/*
 * Grabs rectangles of the X desktop into pictures through the X services' grabber. ScreenshotMBS
 * covers the whole root window by passing its size to ScreenshotRectMBS, which makes a picture and
 * grabs straight into its image bits. ScreenshotFrame takes a pooled buffer: unscaled, the grab
 * fills it directly; scaled, it starts empty and ScreenshotRectInto paints into it. Each entry
 * returns nil, or does nothing, when X11() gives no services or a size is not positive.
 */
#include "platform/framework/Screenshot.h"

#include <QImage>
#include <QPainter>

#include "platform/framework/PictureImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform {

PicturePtr ScreenshotMBS() {
    if (!X11()) {
        return nullptr;
    }
    auto& d = X11()->display;
    return ScreenshotRectMBS(0, 0, d.RootWidth(), d.RootHeight());
}

PicturePtr ScreenshotRectMBS(int x, int y, int width, int height) {
    if (!X11() || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto p = std::make_shared<Picture>(width, height);
    QImage& img = p->impl().image;
    X11()->grabber.ScreenshotRectInto(x, y, width, height, img.bits(), static_cast<int>(img.bytesPerLine()));
    return p;
}

PicturePtr ScreenshotFrame(int x, int y, int width, int height, int frameWidth, int frameHeight) {
    if (!X11() || width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        return nullptr;
    }
    auto& grabber = X11()->grabber;
    // Any mismatch in either dimension counts as scaled: a 1920x1080 rectangle into a 960x540
    // frame takes an empty pooled buffer, which is painted below.
    const bool scaled = frameWidth != width || frameHeight != height;
    std::shared_ptr<x11::FrameBuffer> buffer = scaled ? grabber.PooledBuffer(frameWidth, frameHeight)
                                                      : grabber.ScreenshotRectPooled(x, y, width, height);
    std::uint8_t* data = buffer->data;
    const int stride = buffer->stride;
    // The buffer is moved into the picture, so its pixels live as long as the picture; data and
    // stride are read first because the move empties the pointer.
    auto p = PictureOnPixels(std::move(buffer), data, frameWidth, frameHeight, stride);
    if (scaled) {
        ScreenshotRectInto(*p, x, y, width, height);
    }
    return p;
}

void ScreenshotRectInto(Picture& into, int x, int y, int width, int height) {
    if (!X11() || width <= 0 || height <= 0) {
        return;
    }
    QImage& dst = into.impl().image;
    if (dst.width() == width && dst.height() == height) {
        // Pictures are drawn and encoded as opaque whatever their fourth byte holds.
        X11()->grabber.ScreenshotRectIntoAsStored(x, y, width, height, dst.bits(),
                                                  static_cast<int>(dst.bytesPerLine()));
        return;
    }
    // Scaled: read the grab in place and draw it once into the picture.
    x11::ImageView v = X11()->grabber.ScreenshotRect(x, y, width, height);
    if (v.empty()) {
        return;
    }
    QImage src(v.data, v.width, v.height, v.stride, QImage::Format_RGB32);
    QPainter p(&dst);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, dst.width(), dst.height()), src);
}

} // namespace platform
