#pragma once
// Every call from the event loop into the program (events, control and menu handlers, timers)
// goes through Dispatch: an exception that escapes the program's code is handed to the
// application's Event_UnhandledException, and the event loop carries on.

#include <functional>

namespace platform {

void Dispatch(const std::function<void()>& handler);

} // namespace platform
