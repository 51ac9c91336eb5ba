#include "FramePool.h"

#include "ShmSegment.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <functional>
#include <iterator>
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
    bool leased = false;                             // guarded by the pool's mutex
};

std::function<void(std::size_t)>& beforeSegmentHook() {
    static std::function<void(std::size_t)> hook;
    return hook;
}

} // namespace

// The pool's lock guards only its list and the lease flags. It is never held across a request to
// the X server: making or dropping a segment waits on the server, which may have gone, and a
// thread releasing a lease (the encoder) must never wait for that.
struct FramePool::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries; // guarded by mutex
    std::size_t segmentsMade = 0;                // display thread only
};

// A lease's release: the buffer goes back to the pool. The lease holds its entry, so a buffer
// stays mapped while lent out, even past the pool. The reference is dropped under the lock: while
// the pool lives, its list holds the entry too, so no releasing thread ever destroys one that is
// still the server's; once the pool has gone (and detached every segment), the last release drops
// the entry with no request to the server.
struct FramePool::Release {
    std::shared_ptr<State> state;
    std::shared_ptr<Entry> entry;
    void operator()(FrameBuffer*) {
        std::lock_guard lock(state->mutex);
        entry->leased = false;
        entry.reset();
    }
};

FramePool::FramePool(X11Display::Native& native, bool sharedMemory)
    : native_(native), sharedMemory_(sharedMemory), state_(std::make_shared<State>()) {}

FramePool::~FramePool() {
    std::vector<std::shared_ptr<Entry>> all;
    {
        std::lock_guard lock(state_->mutex);
        all.swap(state_->entries);
    }
    // Unlocked: detaching asks the server. A buffer still lent out stays mapped until its lease
    // goes (the lease holds the entry); it is no longer the server's.
    for (auto& e : all) {
        if (e->segment) {
            e->segment->DetachFromServer();
        }
    }
}

std::size_t FramePool::Size() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void FramePool::SetBeforeSegmentHookForTest(std::function<void(std::size_t)> hook) {
    beforeSegmentHook() = std::move(hook);
}

FramePool::Lease FramePool::Acquire(int w, int h) {
    std::shared_ptr<State> state = state_;
    std::shared_ptr<Entry> entry;
    std::vector<std::shared_ptr<Entry>> stale;
    {
        std::lock_guard lock(state->mutex);
        auto& entries = state->entries;
        auto free = std::find_if(entries.begin(), entries.end(), [&](const std::shared_ptr<Entry>& e) {
            return !e->leased && e->buffer.width == w && e->buffer.height == h;
        });
        if (free != entries.end()) {
            entry = *free;
            entry->leased = true;
        } else {
            // Free buffers of another size are of no more use: a recording's frames keep one size.
            // They are dropped below, unlocked.
            auto kept = std::stable_partition(entries.begin(), entries.end(),
                                              [](const std::shared_ptr<Entry>& e) { return e->leased; });
            stale.assign(std::make_move_iterator(kept), std::make_move_iterator(entries.end()));
            entries.erase(kept, entries.end());
        }
    }
    if (!entry) {
        stale.clear();
        entry = std::make_shared<Entry>();
        if (sharedMemory_) {
            Display* dpy = native_.dpy();
            XShmSegmentInfo scratch{};
            std::unique_ptr<XImage, ShmXImageDeleter> image(XShmCreateImage(
                dpy, DefaultVisual(dpy, native_.screen), DefaultDepth(dpy, native_.screen), ZPixmap, nullptr,
                &scratch, static_cast<unsigned>(w), static_cast<unsigned>(h)));
            if (image && isNativeLayout(image.get())) {
                const std::size_t bytes =
                    static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h);
                if (beforeSegmentHook()) {
                    beforeSegmentHook()(state->segmentsMade + 1);
                }
                entry->segment = std::make_unique<ShmSegment>(native_, bytes);
                ++state->segmentsMade;
                image->obdata = reinterpret_cast<char*>(entry->segment->info());
                image->data = entry->segment->data();
                entry->buffer = {reinterpret_cast<std::uint8_t*>(image->data), w, h, image->bytes_per_line};
                entry->image = std::move(image);
            }
        }
        if (!entry->segment) {
            entry->memory.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            entry->buffer = {entry->memory.data(), w, h, w * 4};
        }
        entry->leased = true; // no other thread knows it yet
        std::lock_guard lock(state->mutex);
        state->entries.push_back(entry);
    }

    Lease lease;
    lease.shmImage = entry->image.get();
    FrameBuffer* buffer = &entry->buffer;
    lease.buffer = std::shared_ptr<FrameBuffer>(buffer, Release{state, std::move(entry)});
    return lease;
}

} // namespace platform::x11
