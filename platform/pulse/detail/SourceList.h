#pragma once
// The server's sound inputs, asked on a connection that is already open, so that the asking shares
// its owner's deadline and way out.

#include "../SoundSource.h"
#include "PulseConnection.h"

#include <optional>
#include <vector>

namespace platform::pulse::detail {

// The inputs, monitors of outputs included: the default input first, then the others in the
// server's order. Nothing when the server did not answer before the deadline, the wait was
// interrupted or the connection failed.
std::optional<std::vector<SoundSource>> ListSources(PulseConnection& connection, Clock::time_point deadline,
                                                    const Interrupt& interrupt = {});

} // namespace platform::pulse::detail
