#include "FramePool.h"

#include "ShmSegment.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::x11 {

namespace {

// The header's pixels live in the segment: only the header is ours to free.
struct ShmXImageDeleter {
    void operator()(XImage* image) const {
        image->data = nullptr;
        XDestroyImage(image);
    }
};

bool isNativeLayout(const XImage* image) {
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
           image->green_mask == 0xff00 && image->blue_mask == 0xff;
}

struct Entry {
    FrameBuffer buffer;
    std::unique_ptr<ShmSegment> segment;
    std::unique_ptr<XImage, ShmXImageDeleter> image; // on the segment
    std::vector<std::uint8_t> memory;                // when there is no segment
    bool leased = false;
};

} // namespace

struct FramePool::State {
    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries; // guarded by mutex
    bool closed = false;                         // the pool has gone: released entries are dropped
};

FramePool::FramePool(X11Display::Native& native, bool sharedMemory)
    : native_(native), sharedMemory_(sharedMemory), state_(std::make_shared<State>()) {}

FramePool::~FramePool() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    auto& entries = state_->entries;
    for (auto& e : entries) {
        if (e->leased && e->segment) {
            e->segment->DetachFromServer();
        }
    }
    std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->leased; });
}

std::size_t FramePool::Size() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

FramePool::Lease FramePool::Acquire(int w, int h) {
    std::shared_ptr<State> state = state_;
    std::unique_lock lock(state->mutex);
    auto& entries = state->entries;
    auto free = std::find_if(entries.begin(), entries.end(), [&](const std::unique_ptr<Entry>& e) {
        return !e->leased && e->buffer.width == w && e->buffer.height == h;
    });
    Entry* entry = free == entries.end() ? nullptr : free->get();
    if (!entry) {
        // Free buffers of another size are of no more use: a recording's frames keep one size.
        std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->leased; });
        auto made = std::make_unique<Entry>();
        if (sharedMemory_) {
            Display* dpy = native_.dpy();
            XShmSegmentInfo scratch{};
            std::unique_ptr<XImage, ShmXImageDeleter> image(XShmCreateImage(
                dpy, DefaultVisual(dpy, native_.screen), DefaultDepth(dpy, native_.screen), ZPixmap, nullptr,
                &scratch, static_cast<unsigned>(w), static_cast<unsigned>(h)));
            if (image && isNativeLayout(image.get())) {
                const std::size_t bytes =
                    static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h);
                made->segment = std::make_unique<ShmSegment>(native_, bytes);
                image->obdata = reinterpret_cast<char*>(made->segment->info());
                image->data = made->segment->data();
                made->buffer = {reinterpret_cast<std::uint8_t*>(image->data), w, h, image->bytes_per_line};
                made->image = std::move(image);
            }
        }
        if (!made->segment) {
            made->memory.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            made->buffer = {made->memory.data(), w, h, w * 4};
        }
        entry = made.get();
        entries.push_back(std::move(made));
    }
    entry->leased = true;
    lock.unlock();

    Lease lease;
    lease.shmImage = entry->image.get();
    lease.buffer = std::shared_ptr<FrameBuffer>(&entry->buffer, [state, entry](FrameBuffer*) {
        std::lock_guard lock(state->mutex);
        entry->leased = false;
        if (state->closed) {
            std::erase_if(state->entries,
                          [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
        }
    });
    return lease;
}

} // namespace platform::x11
