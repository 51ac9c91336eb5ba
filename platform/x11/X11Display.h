#pragma once
// One connection to the X server, owned by this object and closed with it.
//
// Threads: the connection is not shared between threads. Make it and call it (and every service
// built on it: Keyboard, Pointer, ScreenGrabber, ProcessManager) from one thread, the program's
// GUI thread. The services keep a reference to it: it must outlive them.
//
// Protocol errors on this connection (a BadWindow from a window that has gone, a refused focus
// request) never end the process: they are counted and the call that caused them reports failure.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::x11 {

class X11Display {
public:
    // Opens the display named by `name`, or $DISPLAY when it is empty. Throws X11Error with the
    // display name when the server cannot be reached.
    explicit X11Display(const std::string& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // The display string that was opened, e.g. ":0".
    std::string Name() const;
    // Size of the root window of the default screen, in pixels: the whole desktop, as the server
    // has it now (one round trip).
    int RootWidth() const;
    int RootHeight() const;
    std::uint64_t RootWindowId() const;

    // Sends buffered requests without waiting.
    void Flush();
    // Sends buffered requests and waits until the server has handled them.
    void Sync();

    // What happens when the connection breaks (the server ended or went away): `lost` runs on the
    // thread whose call found the break, once. When it returns, that call and every later one on
    // this connection fail without waiting and without ending the process. Without a handler,
    // Xlib ends the process.
    void SetConnectionLostHandler(std::function<void()> lost);
    // True once the connection has broken.
    bool ConnectionLost() const;

    // Another library's Xlib connection (`display` is its Display*, e.g. the toolkit's): when a
    // call on it finds it broken, `lost` runs in place of that library's I/O error handler and of
    // Xlib's end of the process, on the thread of that call, once. When `lost` returns, the call
    // goes on: a request that met the break gets no room in Xlib's buffer and is written through a
    // null pointer in that very call, and so are the library's later requests on the connection
    // (libX11 1.8): unless the library makes no more requests, `lost` should end the process.
    // The connection must stay open for the rest of the process (the watch is never taken back);
    // watching it again replaces `lost`.
    static void WatchForeignConnection(void* display, std::function<void()> lost);

    // Requests sent (or buffered to be sent) on this connection since it was opened: the
    // difference across a piece of work is what it asked of the server.
    unsigned long RequestsSent() const;

    // Protocol errors seen on this connection since it was opened, and the last one's text.
    unsigned long ErrorCount() const;
    std::string LastErrorText() const;

    // Xlib's side of the connection, for the other services' implementation files.
    struct Native;
    Native& native() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

} // namespace platform::x11
