#pragma once
// Inside the framework only: how pictures and graphics sit on Qt.

#include <QImage>
#include <functional>
#include <memory>

#include "platform/framework/Graphics.h"
#include "platform/framework/Picture.h"

namespace platform {

struct Graphics::Target {
    QImage* image = nullptr;
    std::function<void()> changed; // told after each drawing operation
};

struct Picture::Impl {
    std::shared_ptr<void> pixels; // keeps the image's pixels when they are lent (a pooled frame)
    QImage image;                 // Format_RGB32
    std::unique_ptr<Picture> mask;
    std::unique_ptr<platform::Graphics> graphics;
};

// The picture as Qt draws it: with alpha from the mask when it has one.
QImage CompositedImage(const Picture& p);

// A picture whose pixels (B, G, R, x, rows `stride` bytes apart) are kept by `owner` and drawn
// into in place.
PicturePtr PictureOnPixels(std::shared_ptr<void> owner, std::uint8_t* data, int width, int height,
                           int stride);

// A picture made from a Qt image (converted to 32 bits).
PicturePtr PictureFromImage(const QImage& image);

} // namespace platform
