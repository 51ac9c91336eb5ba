#include "ScreenGrabber.h"

#include "X11Error.h"
#include "detail/FramePool.h"
#include "detail/ShmSegment.h"
#include "detail/XlibNative.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::x11 {

namespace {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const Rect&) const = default;
};

Rect intersect(const Rect& a, const Rect& b) {
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.w, b.x + b.w);
    int bottom = std::min(a.y + a.h, b.y + b.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Images whose pixels Xlib allocated (XGetImage).
struct XImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
// Images whose pixels live in a shared segment: only the header is ours to free.
struct ShmXImageDeleter {
    void operator()(XImage* image) const {
        image->data = nullptr;
        XDestroyImage(image);
    }
};

constexpr std::uint32_t kOpaque = 0xff000000u;

// True when the image's rows are already B, G, R, X bytes, as on every common 24-bit screen.
bool isNativeLayout(const XImage* image) {
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
           image->green_mask == 0xff00 && image->blue_mask == 0xff;
}

// Scales the channel selected by `mask` to 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long value = (pixel & mask) >> shift;
    unsigned long max = (1ul << bits) - 1;
    return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

void copyRow(const XImage* image, int row, std::uint8_t* dst, bool native, bool opaque) {
    if (native) {
        const char* src = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
        std::memcpy(dst, src, static_cast<std::size_t>(image->width) * 4);
        if (opaque) {
            // One pass over whole words: the compiler turns it into vector code, which matters
            // for a full-screen grab at 30 frames a second.
            auto* __restrict words = reinterpret_cast<std::uint32_t*>(dst);
            for (int x = 0; x < image->width; ++x) {
                words[x] |= kOpaque;
            }
        }
        return;
    }
    // Any other visual: slow, but right.
    for (int x = 0; x < image->width; ++x) {
        unsigned long pixel = XGetPixel(const_cast<XImage*>(image), x, row);
        std::uint32_t p = kOpaque | channel(pixel, image->red_mask) << 16 |
                          channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask);
        std::memcpy(dst + x * 4, &p, 4);
    }
}

void fillBlack(std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        std::memcpy(row + x * 4, &kOpaque, 4);
    }
}

// Writes `rect` into dst: the pixels of `image`, which holds the part `inside` of it, and black
// wherever the rectangle leaves the screen.
void compose(const XImage* image, const Rect& inside, const Rect& rect, std::uint8_t* dst, int dstStride,
             bool opaque) {
    bool native = image && isNativeLayout(image);
    for (int row = 0; row < rect.h; ++row) {
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(row) * dstStride;
        int screenY = rect.y + row;
        if (!image || screenY < inside.y || screenY >= inside.y + inside.h) {
            fillBlack(out, rect.w);
            continue;
        }
        int left = inside.x - rect.x;
        int right = left + inside.w;
        fillBlack(out, left);
        copyRow(image, screenY - inside.y, out + left * 4, native, opaque);
        fillBlack(out + right * 4, rect.w - right);
    }
}

} // namespace

struct ScreenGrabber::Impl {
    X11Display::Native& native;
    bool useShm = false;
    std::unique_ptr<ShmSegment> segment;
    std::unique_ptr<XImage, ShmXImageDeleter> shmImage;
    std::unique_ptr<XImage, XImageDeleter> plainImage;
    std::vector<std::uint8_t> buffer;
    std::unique_ptr<FramePool> pool; // made on first use, when the grab method is settled

    explicit Impl(X11Display::Native& n) : native(n) {}

    FramePool& framePool() {
        if (!pool) {
            pool = std::make_unique<FramePool>(native, useShm);
        }
        return *pool;
    }

    // The screen as the server has it now (one round trip); kept as the last size known.
    Rect screenRect() {
        Rect r;
        native.rootSize(r.w, r.h);
        known = r;
        return r;
    }
    std::optional<Rect> known;

    // Grabs `area` (on the screen) into an image valid until the next grab.
    const XImage* grab(const Rect& area) { return useShm ? grabShm(area) : grabPlain(area); }

    const XImage* grabShm(const Rect& area) {
        Display* dpy = native.dpy();
        if (!shmImage || shmImage->width != area.w || shmImage->height != area.h) {
            shmImage.reset();
            XShmSegmentInfo* info = segment ? segment->info() : nullptr;
            XShmSegmentInfo scratch{};
            // The header is made first: it tells how many bytes the pixels need.
            XImage* image = XShmCreateImage(
                dpy, DefaultVisual(dpy, native.screen), DefaultDepth(dpy, native.screen), ZPixmap, nullptr,
                info ? info : &scratch, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
            if (!image) {
                throw X11Error("cannot make a shared memory image header");
            }
            std::unique_ptr<XImage, ShmXImageDeleter> header(image);
            std::size_t bytes =
                static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(area.h);
            if (!segment || segment->size() < bytes) {
                header.reset();
                segment.reset();
                segment = std::make_unique<ShmSegment>(native, bytes);
                return grabShm(area);
            }
            image->obdata = reinterpret_cast<char*>(segment->info());
            image->data = segment->data();
            shmImage = std::move(header);
        }
        if (!XShmGetImage(dpy, native.root, shmImage.get(), area.x, area.y, AllPlanes)) {
            throw X11Error(native.whyRefused("a screen grab"));
        }
        return shmImage.get();
    }

    const XImage* grabPlain(const Rect& area) {
        plainImage.reset(XGetImage(native.dpy(), native.root, area.x, area.y, static_cast<unsigned>(area.w),
                                   static_cast<unsigned>(area.h), AllPlanes, ZPixmap));
        if (!plainImage) {
            throw X11Error(native.whyRefused("a screen grab"));
        }
        return plainImage.get();
    }
};

ScreenGrabber::ScreenGrabber(X11Display& display, Method method)
    : impl_(std::make_unique<Impl>(display.native())) {
    if (method == Method::GetImage) {
        return;
    }
    Display* dpy = impl_->native.dpy();
    bool available = XShmQueryExtension(dpy);
    if (available) {
        try {
            // A small segment proves that the server can attach ours; it grows on the first grab.
            impl_->segment = std::make_unique<ShmSegment>(impl_->native, 4096);
            impl_->useShm = true;
        } catch (const X11Error&) {
            if (method == Method::SharedMemory) {
                throw;
            }
        }
    } else if (method == Method::SharedMemory) {
        throw X11Error("the X server has no MIT-SHM extension");
    }
}

ScreenGrabber::~ScreenGrabber() = default;

bool ScreenGrabber::UsesSharedMemory() const {
    return impl_->useShm;
}

ImageView ScreenGrabber::ScreenshotRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        return {};
    }
    Rect rect{x, y, w, h};
    Rect inside = intersect(rect, impl_->screenRect());
    const XImage* image = inside.empty() ? nullptr : impl_->grab(inside);
    if (image && inside == rect && isNativeLayout(image)) {
        return {reinterpret_cast<const std::uint8_t*>(image->data), w, h, image->bytes_per_line};
    }
    auto& buffer = impl_->buffer;
    buffer.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    compose(image, inside, rect, buffer.data(), w * 4, false);
    return {buffer.data(), w, h, w * 4};
}

ImageView ScreenGrabber::Screenshot() {
    Rect screen = impl_->screenRect();
    return ScreenshotRect(0, 0, screen.w, screen.h);
}

void ScreenGrabber::ScreenshotRectInto(int x, int y, int w, int h, std::uint8_t* dst, int dstStride) {
    grabInto(x, y, w, h, dst, dstStride, true);
}

void ScreenGrabber::ScreenshotRectIntoAsStored(int x, int y, int w, int h, std::uint8_t* dst, int dstStride) {
    grabInto(x, y, w, h, dst, dstStride, false);
}

void ScreenGrabber::grabInto(int x, int y, int w, int h, std::uint8_t* dst, int dstStride, bool opaque) {
    if (w <= 0 || h <= 0 || !dst) {
        return;
    }
    Rect rect{x, y, w, h};
    Rect inside = intersect(rect, impl_->screenRect());
    const XImage* image = inside.empty() ? nullptr : impl_->grab(inside);
    compose(image, inside, rect, dst, dstStride, opaque);
}

std::shared_ptr<FrameBuffer> ScreenGrabber::ScreenshotRectPooled(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    FramePool::Lease lease = impl_->framePool().Acquire(w, h);
    FrameBuffer& out = *lease.buffer;
    Rect rect{x, y, w, h};
    auto& native = impl_->native;
    // A rectangle on the screen as last seen is grabbed without asking the screen's size first:
    // the server grabs it only while it still lies on the screen, and refuses it once the
    // screen has shrunk from under it, when the size is asked and the grab made again.
    if (lease.shmImage && impl_->known && intersect(rect, *impl_->known) == rect &&
        XShmGetImage(native.dpy(), native.root, lease.shmImage, x, y, AllPlanes)) {
        return std::move(lease.buffer);
    }
    Rect inside = intersect(rect, impl_->screenRect());
    if (lease.shmImage && inside == rect) {
        if (!XShmGetImage(native.dpy(), native.root, lease.shmImage, x, y, AllPlanes)) {
            throw X11Error(native.whyRefused("a screen grab"));
        }
        return std::move(lease.buffer);
    }
    const XImage* image = inside.empty() ? nullptr : impl_->grab(inside);
    compose(image, inside, rect, out.data, out.stride, false);
    return std::move(lease.buffer);
}

std::shared_ptr<FrameBuffer> ScreenGrabber::PooledBuffer(int w, int h) {
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    return impl_->framePool().Acquire(w, h).buffer;
}

std::size_t ScreenGrabber::PoolSize() const {
    return impl_->pool ? impl_->pool->Size() : 0;
}

} // namespace platform::x11
