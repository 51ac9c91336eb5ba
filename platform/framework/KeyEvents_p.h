#pragma once
// Inside the framework only: hands key presses to the raw key listeners.

class QKeyEvent;

namespace platform::KeyEvents {

// True when a listener swallowed the key.
bool Deliver(QKeyEvent* event);

} // namespace platform::KeyEvents
