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
// wherever the process can go on past the call that found the break, the save runs from the event
// loop, where no work of the program is under way, never inside that call nor inside the library
// callback that reported it:
// - Our own connection's loss is only noted in Xlib's callback: from then on every call on it
//   fails at once, the callers unwind as from any failed call, and the save runs from the event
//   loop: the first of a call posted to the loop and the next timer to fire.
// - The program talks to Qt's connection only through xcb (shapes, window states), whose calls
//   just fail on a broken connection, with no callback; the event loop meets the break next.
// - Qt itself finds the break in its event processing, which is the event loop's level, and ends
//   the process right after: that report saves at once.
// One kind of call cannot be gone on past, and there the save runs inside Xlib's callback: Qt's
// own Xlib calls on its connection (a window's title, a cursor from the cursor font, a flush).
// They report the break from inside the call to Xlib's I/O error callback, where Qt's handler
// would end the process with exit(). When the callback returns, the call goes on: a request that
// met the break gets no room in Xlib's buffer and is written through a null pointer in that very
// call (libX11 1.8), and Qt's later Xlib requests on the connection meet the same. So that report
// saves and ends the process inside the callback. The save can run there: the call is Qt's, made
// on the GUI thread with no lock of the platform held (none is held across a call into Qt), and
// the work of the program under that call is never returned to.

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
