#pragma once
// Private to platform/x11: the buffers that grabbed frames are written into and lent out in. A
// buffer is a shared-memory segment the server can write a grab into directly (or plain memory
// where shared memory is not used), with an image header of its size. It goes back to the pool
// when the last reference to its lease is dropped, on whichever thread that happens; a free
// buffer of the size asked for is reused, others are made as needed, so the pool holds as many
// buffers as are in flight at once.
//
// Threads: Acquire and the destructor on the display's thread; a lease may be released anywhere.
// No lock is held across a request to the X server, so a release never waits on the server.
// Leases may outlive the pool: their buffers stay mapped until released, detached from the server.

#include "../FrameBuffer.h"
#include "XlibNative.h"

#include <cstddef>
#include <functional>
#include <memory>

struct _XImage;

namespace platform::x11 {

class FramePool {
public:
    struct Lease {
        std::shared_ptr<FrameBuffer> buffer;
        // The header for a shared-memory grab of the whole buffer; nil for plain memory or a
        // screen whose pixels are not stored as B, G, R, X.
        _XImage* shmImage = nullptr;
    };

    FramePool(X11Display::Native& native, bool sharedMemory);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // A buffer of w x h pixels (both positive), its contents left from an earlier use. Throws
    // X11Error when no segment can be made; std::bad_alloc when memory runs out.
    Lease Acquire(int w, int h);
    // Buffers made so far and not yet dropped, lent out or free.
    std::size_t Size() const;

    // For tests: runs on the display thread just before each shared-memory segment of any pool is
    // made and attached, with its number (1 for a pool's first). Nil to remove.
    static void SetBeforeSegmentHookForTest(std::function<void(std::size_t)> hook);

private:
    struct State;
    struct Release;
    X11Display::Native& native_;
    bool sharedMemory_;
    std::shared_ptr<State> state_;
};

} // namespace platform::x11
