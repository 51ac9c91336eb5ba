#pragma once
// A 32-bit picture with an optional mask: the mask is a picture of the same size whose grey level
// is the opacity of each pixel (black opaque, white fully transparent).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/Graphics.h"

namespace platform {

class FolderItem;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class Picture {
public:
    // A new picture is white; a new mask is black (opaque).
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture in a PNG, JPEG, BMP or other image file; nil when it is none.
    static PicturePtr Open(const FolderItem& file);

    int Width() const;
    int Height() const;

    platform::Graphics& Graphics();

    // The mask; made (black) on first use when create is set, else nil when there is none.
    Picture* Mask(bool create = true);
    const Picture* Mask() const;
    bool HasMask() const;

    Color Pixel(int x, int y) const; // 0 outside the picture
    void SetPixel(int x, int y, Color c);

    // The pixels, B G R x in memory (x unused), BytesPerLine apart.
    std::uint8_t* Bits();
    const std::uint8_t* Bits() const;
    int BytesPerLine() const;

    // Saves as PNG; false on failure.
    bool SavePNG(const FolderItem& file) const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
