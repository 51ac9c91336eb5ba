#pragma once
// Inside the framework only: what the X server offers on Qt's own connection. GUI thread.

#include <cstdint>

namespace platform {

// The major opcode of the X extension `name` on Qt's connection; 0 when the server lacks it or the
// program has no X display. Asked through xcb, which only fails when the display has gone (Xlib
// would report that from inside the call).
std::uint8_t XcbExtensionOpcode(const char* name);

} // namespace platform
