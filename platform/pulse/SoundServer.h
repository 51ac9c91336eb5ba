#pragma once
// Questions to the sound server. Each call makes its own short connection and returns within its
// timeout, also when no server runs or the one named by PULSE_SERVER does not answer; it is safe on
// the GUI thread and from any thread.

#include "SoundSource.h"

#include <chrono>
#include <vector>

namespace platform::pulse {

class SoundServer {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{1000};

    // True when a server accepts a connection within the timeout.
    static bool Reachable(std::chrono::milliseconds timeout = kDefaultTimeout);

    // The server's sound inputs, monitors of outputs included: the default input first, then the
    // others in the server's order. Empty when no server answers within the timeout.
    static std::vector<SoundSource> Sources(std::chrono::milliseconds timeout = kDefaultTimeout);
};

} // namespace platform::pulse
