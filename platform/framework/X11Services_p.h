#pragma once
// Inside the framework only: the process's one X11 connection and the services on it.

#include "platform/x11/Keyboard.h"
#include "platform/x11/KeyboardTrail.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/ProcessManager.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowEvents.h"
#include "platform/x11/WindowPlaces.h"
#include "platform/x11/X11Display.h"

namespace platform {

struct X11Services {
    x11::X11Display display;
    x11::Keyboard keyboard{display};
    x11::KeyboardTrail trail{display.Name(), keyboard};
    x11::Pointer pointer{display};
    x11::ProcessManager processes{display};
    x11::ScreenGrabber grabber{display};
    x11::WindowEvents events{display};
    x11::WindowPlaces places{display};
};

// Made on first use on the GUI thread; nil when no X display can be opened.
X11Services* X11();
// Closes the connection; the run time does it before the process's static objects go.
void ReleaseX11();

} // namespace platform
