#pragma once
// Screenshots of the root window: the whole desktop as the X server shows it (without the
// pointer). Uses MIT-SHM, one shared segment reused from grab to grab and made anew only when a
// larger rectangle is asked for; plain XGetImage where shared memory is not available (a remote
// display).
//
// Pixels are 32-bit B, G, R, A. The fourth byte of a grabbed pixel is what the server stores
// there (0 on the usual 24-bit screens); ScreenshotRectInto sets it to 255. Parts of a rectangle
// outside the screen are black (0, 0, 0, 255).
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

#include "FrameBuffer.h"
#include "ImageView.h"

#include <cstdint>
#include <memory>

namespace platform::x11 {

class X11Display;

class ScreenGrabber {
public:
    enum class Method {
        Automatic,    // shared memory when the server offers it, else XGetImage
        SharedMemory, // shared memory or an X11Error from the constructor
        GetImage,     // always XGetImage (slow: tens of ms for a full HD screen)
    };

    explicit ScreenGrabber(X11Display& display, Method method = Method::Automatic);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    bool UsesSharedMemory() const;

    // The rectangle (x, y, w, h) of the screen, in global pixels. The view stays valid until the
    // next grab or the end of this object; read it in place, no copy is made when the rectangle
    // lies on the screen. An empty view when w or h is not positive. Throws X11Error when the
    // server refuses the grab.
    ImageView ScreenshotRect(int x, int y, int w, int h);
    // The whole root window.
    ImageView Screenshot();

    // The same rectangle written into the caller's w x h pixels at `dst`, rows `dstStride` bytes
    // apart (a QImage's bits): one copy, with the fourth byte of every pixel set to 255.
    void ScreenshotRectInto(int x, int y, int w, int h, std::uint8_t* dst, int dstStride);
    // The same, leaving the fourth byte as the server stores it, for callers that ignore it (the
    // frames of a recording): it saves a pass over every pixel.
    void ScreenshotRectIntoAsStored(int x, int y, int w, int h, std::uint8_t* dst, int dstStride);

    // The same rectangle in a buffer of its own, from a small pool: on a screen of B, G, R, X
    // pixels with shared memory, the server writes the grab straight into the buffer and no copy
    // is made. The fourth byte is left as stored. The buffer may be drawn into and handed to
    // another thread; it returns to the pool when the last copy of the pointer is dropped (on any
    // thread), and stays valid until then even past this object. Nil when w or h is not
    // positive; throws X11Error as above.
    std::shared_ptr<FrameBuffer> ScreenshotRectPooled(int x, int y, int w, int h);
    // A buffer of w x h pixels from the same pool, its contents undefined: for a frame drawn
    // otherwise (scaled) that is handed on the same way.
    std::shared_ptr<FrameBuffer> PooledBuffer(int w, int h);
    // Buffers the pool holds now, lent out or free.
    std::size_t PoolSize() const;

private:
    void grabInto(int x, int y, int w, int h, std::uint8_t* dst, int dstStride, bool opaque);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::x11
