#include "platform/framework/ProcessManager.h"

#include <QApplication>
#include <QWidget>

#include "platform/framework/Application.h"
#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/KeyboardReturn_p.h"
#include "platform/framework/Window.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform {

int GetFrontProcess(MemoryBlock& psn) {
    if (psn.Size() < 8 || !X11()) {
        return -1;
    }
    psn.SetUInt64Value(0, X11()->processes.GetFrontProcess());
    return 0;
}

int GetCurrentProcess(MemoryBlock& psn) {
    if (psn.Size() < 8) {
        return -1;
    }
    // The program is known by its frontmost visible window that takes the keyboard (bringing a
    // view forward would not bring the program forward).
    std::uint64_t id = 0;
    for (int i = 0; i < WindowCount() && id == 0; ++i) {
        auto w = WindowAt(i);
        if (w && w->Visible() && w->impl().design.TakesKeyboard) {
            id = w->Handle();
        }
    }
    psn.SetUInt64Value(0, id);
    return 0;
}

int SetFrontProcess(const MemoryBlock& psn) {
    if (psn.Size() < 8) {
        return -1;
    }
    std::uint64_t id = psn.UInt64Value(0);
    // Our own windows are activated through Qt, which keeps its focus state right.
    if (Window* w = WindowWithHandle(id)) {
        // A hidden window of ours stays hidden: activating it would bring the program forward,
        // which ends a recording.
        if (w->Visible()) {
            FrontHandBack::Stop();
            KeyboardReturn::Stop();
            w->impl().shownWithoutKeyboard = false; // it is meant to have the keyboard now
            w->impl().top->raise();
            if (w->impl().design.TakesKeyboard) {
                w->impl().top->activateWindow();
            }
        }
        return 0;
    }
    if (!X11() || id == 0) {
        return -1;
    }
    if (!X11()->processes.SetFrontProcess(id)) {
        return -1;
    }
    FrontHandBack::Watch(id);
    return 0;
}

} // namespace platform
