/*
 * Makes a System V segment, maps it here and asks the server to attach it, with an ErrorTrap
 * catching a refusal. Teardown runs in the reverse order: the server detaches first, once, then
 * this side unmaps.
 */
#include "ShmSegment.h"

#include "../X11Error.h"
#include "ErrorTrap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>

namespace platform::x11 {

ShmSegment::ShmSegment(X11Display::Native& native, std::size_t size) : native_(native), size_(size) {
    info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info_.shmid < 0) {
        throw X11Error("cannot make a shared memory segment of " + std::to_string(size) +
                       " bytes: " + std::strerror(errno));
    }
    void* addr = shmat(info_.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        // errno is saved before shmctl, which may overwrite it.
        int err = errno;
        shmctl(info_.shmid, IPC_RMID, nullptr);
        throw X11Error(std::string("cannot map a shared memory segment: ") + std::strerror(err));
    }
    info_.shmaddr = static_cast<char*>(addr);
    info_.readOnly = False;
    bool refused = false;
    {
        ErrorTrap trap(native_);
        // XShmAttach may return success before the server answers; the round trip in Failed brings
        // back a refusal here.
        refused = !XShmAttach(native_.dpy(), &info_) || trap.Failed();
    }
    // Both sides are attached (or the server never will be): the segment goes when they detach.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (refused) {
        shmdt(info_.shmaddr);
        throw X11Error(native_.whyRefused("the shared memory segment"));
    }
    attachedToServer_ = true;
}

ShmSegment::~ShmSegment() {
    DetachFromServer();
    shmdt(info_.shmaddr);
}

void ShmSegment::DetachFromServer() {
    if (attachedToServer_) {
        ErrorTrap trap(native_);
        XShmDetach(native_.dpy(), &info_);
        // Cleared so the destructor's later call makes no X request.
        attachedToServer_ = false;
    }
}

} // namespace platform::x11
