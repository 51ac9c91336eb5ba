#pragma once
// Private to platform/x11. Catches the protocol errors of the requests made while it lives, the
// way a checked request would: a window that has gone gives a failed call, never an ended process.
// Makes sure our handler is the one in force for that time, even if a toolkit installed its own
// since the display was opened, and puts the previous handler back after a final round trip.

#include "XlibNative.h"

namespace platform::x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(X11Display::Native& native);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request so far; true when one of the requests
    // made since the trap was set (or since the last call of Failed) caused an error.
    bool Failed();

private:
    X11Display::Native& native_;
    unsigned long countAtStart_;
    int (*previous_)(Display*, XErrorEvent*);
};

} // namespace platform::x11
