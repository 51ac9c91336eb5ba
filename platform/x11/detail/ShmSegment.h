#pragma once
// Private to platform/x11: one System V shared-memory segment attached to the X server for
// MIT-SHM grabs. Marked for removal as soon as both sides have attached, so it never outlives the
// process; detached from the server and from us when this object goes.

#include "XlibNative.h"

#include <X11/extensions/XShm.h>

#include <cstddef>

namespace platform::x11 {

class ShmSegment {
public:
    // Throws X11Error with the reason when the segment cannot be made or the server refuses it
    // (a remote display, for instance).
    ShmSegment(X11Display::Native& native, std::size_t size);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    std::size_t size() const { return size_; }
    char* data() const { return info_.shmaddr; }
    // Xlib keeps a pointer to this in the images made on the segment: its address is stable.
    XShmSegmentInfo* info() { return &info_; }
    // Detaches the server from the segment now, keeping it mapped here until this object goes;
    // afterwards the destructor makes no X call, so it may run on any thread. Display's thread.
    void DetachFromServer();

private:
    X11Display::Native& native_;
    std::size_t size_;
    XShmSegmentInfo info_{};
    bool attachedToServer_ = false;
};

} // namespace platform::x11
