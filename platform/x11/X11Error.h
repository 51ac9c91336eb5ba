#pragma once
// The error raised by the X11 services: the display cannot be opened, an image cannot be made.
// Vanished windows and refused requests are not errors of this kind: those calls report them in
// their result and carry on.

#include <stdexcept>
#include <string>

namespace platform::x11 {

class X11Error : public std::runtime_error {
public:
    explicit X11Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform::x11
