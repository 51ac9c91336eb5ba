#pragma once
// The front application, remembered and restored through an 8-byte process serial number. On X11
// the number holds the id of a top-level window; front = the active window.

#include "platform/framework/MemoryBlock.h"

namespace platform {

// Result codes: 0 for success, -1 when the call could not be made.
int GetFrontProcess(MemoryBlock& psn);
int GetCurrentProcess(MemoryBlock& psn);
int SetFrontProcess(const MemoryBlock& psn);

} // namespace platform
