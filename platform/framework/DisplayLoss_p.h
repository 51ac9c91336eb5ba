#pragma once
// Inside the framework only: the end of the process when the X display goes away (the server
// ended or crashed, the connection broke). Xlib and Qt would both end the process with exit(),
// whose clean-up destroys objects the program is still using and draws on a display that is no
// longer there. Instead the application saves what cannot be had again, and the process ends at
// once, with exit code 1, leaving every object as it is. GUI thread.
//
// Where the save runs matters. The break is found inside some call to the display, deep in the
// program's work: a frame being grabbed, a buffer being made for it, with locks of the platform
// possibly held and threads (the encoder) waiting on them; the save waits for those threads. So
// the save never runs inside the call that found the break, nor inside any library's callback.
// Our own connection's loss is only noted there: from then on every call on it fails at once, the
// callers unwind as from any failed call, and the save runs from the event loop, where no work of
// the program is under way: the first of a call posted to the loop and the next timer to fire.
// The program talks to Qt's connection only through xcb (shapes, window states), whose calls just
// fail on a broken connection. Qt itself finds the break in its event processing, which is the
// event loop's level, and ends the process right after: that report saves at once. Qt's own Xlib
// calls on its connection (a flush as it processes events, a window's title, cursor themes) report
// the break from inside the call, to Qt's Xlib handler, which would end the process with exit():
// that report is taken over and saves at once too, inside the call. It cannot wait for the event
// loop: Xlib tears the connection down when its handler returns, and Qt's next request on it
// would write through a buffer that has gone. Those calls are Qt's, on the GUI thread, made with
// no lock of the platform held.

namespace platform {

// A write on a connection whose server has gone fails with EPIPE, and the break is found as any
// other, instead of SIGPIPE ending the process with the recording unsaved (a request written
// between the connection's check for input and the write itself). Before any connection opens.
void SurviveBrokenConnections();

// From now on a break of Qt's connection to the display ends the process this way. Qt tells of
// the break in a warning just before it would end the process itself: that warning is the signal.
void WatchForDisplayLoss();

// Our X11 connection has broken: called inside the call that found it. Notes the loss and has the
// event loop end the program (EndForLostDisplay) as soon as control is back there.
void NoteDisplayLost();
// True once the display has been found gone, on either connection.
bool DisplayLost();

// The display has gone: raises the application's Event_DisplayLost, then ends the process. Call it
// only from the event loop's level. Called again while that event runs (a call of the event finds
// the display gone too), returns at once.
void EndForLostDisplay();

} // namespace platform
