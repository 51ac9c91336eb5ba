#pragma once
// The error raised by the sound services: a sound file that cannot be read, a record stream that
// cannot be opened, a scratch file that cannot be written. Playing a sound never raises it: without
// a server the player stays silent.

#include <stdexcept>
#include <string>

namespace platform::pulse {

class SoundError : public std::runtime_error {
public:
    explicit SoundError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform::pulse
