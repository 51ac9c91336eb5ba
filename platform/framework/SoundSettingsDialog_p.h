#pragma once
// Inside the framework only: the sound grabber's settings dialog.

#include <vector>

#include "platform/pulse/SoundSettings.h"
#include "platform/pulse/SoundSource.h"

namespace platform {

// Shows the dialog modally: the sound inputs (with their own rate and channel count), the rate
// and the channel count to record. The input shown first is the one a recording would use: the
// chosen one, or the server's default input when none is chosen or the chosen one is not among
// `sources`. True when the user confirmed; the settings then hold the choice (the input by its
// server name). False on Cancel, leaving the settings as they were. GUI thread.
bool AskSoundSettings(pulse::SoundSettings& settings, const std::vector<pulse::SoundSource>& sources);

} // namespace platform
