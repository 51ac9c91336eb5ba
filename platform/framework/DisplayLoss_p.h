#pragma once
// Inside the framework only: the end of the process when the X display goes away (the server
// ended or crashed, the connection broke). Xlib and Qt would both end the process with exit(),
// whose clean-up destroys objects the program is still using and draws on a display that is no
// longer there. Instead the application saves what cannot be had again, and the process ends at
// once, with exit code 1, leaving every object as it is. GUI thread.

namespace platform {

// From now on a break of Qt's connection to the display ends the process this way. Qt tells of
// the break in a warning just before it would end the process itself: that warning is the signal.
void WatchForDisplayLoss();

// The display has gone: raises the application's Event_DisplayLost, then ends the process. Called
// again while that event runs (a call of the event finds the display gone too), returns at once.
void EndForLostDisplay();

} // namespace platform
