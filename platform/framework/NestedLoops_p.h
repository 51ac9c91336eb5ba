#pragma once
// Inside the framework only: what runs below the current event. A handler that waits for a
// message, a dialog, a modal window, a menu or DoEvents runs a nested event loop; anything that
// loop handles (a Quit, a close box) must not destroy the windows the waiting handler goes on
// with once its loop returns. GUI thread.

#include <functional>
#include <memory>

namespace platform::NestedLoops {

// One level of handling below the main event loop, for as long as it lives: the delivery of one
// event (the application's notify), or a nested event loop that a handler runs. The main loop
// idles at depth 0; a handler of the main loop runs at depth 1, and anything deeper runs while
// some handler waits below it.
class HandlingLevel {
public:
    HandlingLevel();
    ~HandlingLevel();
    HandlingLevel(const HandlingLevel&) = delete;
    HandlingLevel& operator=(const HandlingLevel&) = delete;
};

// True while a handler waits below in a nested loop, or an event is delivered inside the
// handling of another one.
bool HandlerWaiting();

// Keeps the object alive until control is back in the main event loop with no handler below,
// when a handler may still use it; lets it go at once otherwise.
void KeepWhileHandlersRun(std::shared_ptr<void> object);

// Runs the action once control is back in the main event loop with no handler below.
void WhenUnwound(std::function<void()> action);

// Answers every open message box and dialog with its cancel and closes open menus, so that the
// handlers waiting for them return.
void CancelDialogs();

// Lets go of everything kept, at once: the run time ends.
void ReleaseAll();

} // namespace platform::NestedLoops
