/*
 * Wraps a QImage kept in RGB32 and an optional mask picture whose grey level gives each pixel's
 * opacity. Files are opened through a regular-file descriptor and decoded by QImageReader. Images
 * with alpha are split into colours and an inverted-alpha mask, and CompositedImage joins them
 * again as ARGB for drawing and PNG saving. A Graphics on the image is made on first use and kept.
 */
#include "platform/framework/Picture.h"

#include <QFile>
#include <QImageReader>

#include "platform/common/RegularFile.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/PictureImpl_p.h"

namespace platform {

Picture::Picture(int width, int height) : impl_(std::make_unique<Impl>()) {
    // Sizes below 1 are raised to 1, so the image is never null.
    impl_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    impl_->image.fill(Qt::white);
}

Picture::~Picture() = default;

PicturePtr Picture::Open(const FolderItem& file) {
    // A named pipe or a device chosen in place of a picture would block the reader.
    QFile device;
    common::UniqueFd fd = common::OpenRegularFile(file.Path().c_str(), O_RDONLY, nullptr);
    if (!fd || !device.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return nullptr;
    }
    // The QFile now owns the descriptor through AutoCloseHandle; releasing it keeps the handle
    // from closing it a second time.
    fd.Release(); // the device closes it
    QImageReader reader(&device);
    // The format comes from the bytes rather than the file name.
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull()) {
        return nullptr;
    }
    return PictureFromImage(img);
}

PicturePtr PictureOnPixels(std::shared_ptr<void> owner, std::uint8_t* data, int width, int height,
                           int stride) {
    auto p = std::make_shared<Picture>(1, 1);
    // The QImage only points at the buffer; owner, kept in pixels, holds it alive as long as the
    // picture lives.
    p->impl().image = QImage(data, width, height, stride, QImage::Format_RGB32);
    p->impl().pixels = std::move(owner);
    return p;
}

PicturePtr PictureFromImage(const QImage& image) {
    auto p = std::make_shared<Picture>(image.width(), image.height());
    if (image.hasAlphaChannel()) {
        // Transparent parts become the mask; the colours are kept as drawn on white.
        QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QImage& dst = p->impl().image;
        // Creates a black (opaque) mask of the same size, which the loop then overwrites.
        Picture* mask = p->Mask(true);
        QImage& m = mask->impl().image;
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
            QRgb* md = reinterpret_cast<QRgb*>(m.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                int a = qAlpha(s[x]);
                d[x] = qRgb(qRed(s[x]), qGreen(s[x]), qBlue(s[x]));
                int g = 255 - a;
                // The mask grey is 255 minus alpha: alpha 255 gives 0 (black, opaque), alpha 0
                // gives 255 (white), and alpha 128 gives 127.
                md[x] = qRgb(g, g, g);
            }
        }
    } else {
        p->impl().image = image.convertToFormat(QImage::Format_RGB32);
    }
    return p;
}

int Picture::Width() const {
    return impl_->image.width();
}
int Picture::Height() const {
    return impl_->image.height();
}

platform::Graphics& Picture::Graphics() {
    if (!impl_->graphics) {
        auto t = std::make_unique<platform::Graphics::Target>();
        t->image = &impl_->image;
        impl_->graphics = std::make_unique<platform::Graphics>(std::move(t));
    }
    return *impl_->graphics;
}

Picture* Picture::Mask(bool create) {
    if (!impl_->mask && create) {
        // The mask has the picture's size at the moment it is made.
        impl_->mask = std::make_unique<Picture>(Width(), Height());
        impl_->mask->impl_->image.fill(Qt::black);
    }
    return impl_->mask.get();
}

const Picture* Picture::Mask() const {
    return impl_->mask.get();
}
bool Picture::HasMask() const {
    return impl_->mask != nullptr;
}

Color Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    // The alpha byte is masked off, so only 0xRRGGBB is returned.
    return impl_->image.pixel(x, y) & 0xFFFFFF;
}

void Picture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    // The alpha byte is set to 0xFF, so the stored pixel is always opaque.
    impl_->image.setPixel(x, y, 0xFF000000u | (c & 0xFFFFFF));
}

std::uint8_t* Picture::Bits() {
    return impl_->image.bits();
}
const std::uint8_t* Picture::Bits() const {
    return impl_->image.constBits();
}
int Picture::BytesPerLine() const {
    return static_cast<int>(impl_->image.bytesPerLine());
}

bool Picture::SavePNG(const FolderItem& file) const {
    QImage out = HasMask() ? CompositedImage(*this) : impl_->image;
    return out.save(QString::fromStdString(file.Path().string()), "PNG");
}

QImage CompositedImage(const Picture& p) {
    const QImage& src = p.impl().image;
    const Picture* mask = p.Mask();
    if (!mask) {
        return src;
    }
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    const QImage& m = mask->impl().image;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const QRgb* ms = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // Opacity from the mask's grey level: black opaque.
            int grey = (qRed(ms[x]) * 11 + qGreen(ms[x]) * 16 + qBlue(ms[x]) * 5) / 32;
            int a = 255 - grey;
            // Premultiplied, because that is the format of out.
            d[x] = qPremultiply(qRgba(qRed(s[x]), qGreen(s[x]), qBlue(s[x]), a));
        }
    }
    return out;
}

} // namespace platform
