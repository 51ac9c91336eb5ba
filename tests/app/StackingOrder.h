#pragma once
// How the window manager stacks the top-level windows, read from the root window's
// _NET_CLIENT_LIST_STACKING on the test's display, or from the order of the windows' frames where
// the manager keeps no such list.

#include <cstdint>
#include <vector>

namespace testapp {

// The managed windows' X11 ids, bottom first; empty without a window manager that says.
std::vector<std::uint64_t> StackingOrder();

// Whether the window manager stacks `upper` above `lower`; false when either is not listed.
bool StackedAbove(std::uint64_t upper, std::uint64_t lower);

// The window the window manager says has the keyboard (_NET_ACTIVE_WINDOW); 0 when none.
std::uint64_t ActiveWindow();

// The window that `window` is transient for (WM_TRANSIENT_FOR); 0 when none.
std::uint64_t TransientFor(std::uint64_t window);

} // namespace testapp
