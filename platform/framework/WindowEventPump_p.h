#pragma once
// Inside the framework only: what the X server says about windows (x11::WindowEvents), handed to
// those who listen while the event loop runs. GUI thread.

#include <cstdint>
#include <functional>

#include "platform/x11/WindowEvents.h"

namespace platform::WindowEventPump {

using Event = x11::WindowEvents::Event;
using Handler = std::function<void(const Event&)>;

// Calls `handler` with each event of `window` (any program's, or the root) until Forget; 0, and
// no calls, without a display. A handler may listen and forget meanwhile.
int Listen(std::uint64_t window, Handler handler);
void Forget(int listener);
// The atom of a property name, for Event::property; 0 without a display.
std::uint64_t Atom(const char* name);

// Listens on the root and on `window` for what tells where the keyboard is, which desktop is shown
// and whether the window is still out: the active window, the current desktop, the window's state,
// mapping, end and focus. Not the many other properties that change meanwhile, nor configure
// events or requests. `look` runs once for each such event, until the watch goes.
class KeyboardWatch {
public:
    KeyboardWatch() = default;
    KeyboardWatch(std::uint64_t window, std::function<void()> look);
    KeyboardWatch(KeyboardWatch&& other) noexcept;
    KeyboardWatch& operator=(KeyboardWatch&& other) noexcept;
    ~KeyboardWatch();

private:
    int root_ = 0;
    int window_ = 0;
};
// Before the display's connection closes.
void Shutdown();

} // namespace platform::WindowEventPump
