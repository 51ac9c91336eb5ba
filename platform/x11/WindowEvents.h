#pragma once
// What the X server says about windows, as it happens: property changes (the window manager's
// hints on the root and on a window), structure changes (configure, map, unmap, destroy) and
// keyboard focus changes of the windows asked for, and on the root the requests programs send the
// window manager there (a task bar asking for a window to be activated). Read from the display's
// own connection, so the windows may belong to any program.
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::x11 {

class X11Display;

class WindowEvents {
public:
    enum class Kind { Property, Focus, Configure, Map, Unmap, Destroy, Request };
    struct Event {
        Kind kind = Kind::Property;
        // Kind::Request: the root the request was sent to.
        std::uint64_t window = 0;
        // Kind::Property: the property that changed; Kind::Request: the message's type.
        std::uint64_t property = 0;
        // Kind::Request: the window the request is about, and its five numbers.
        std::uint64_t subject = 0;
        std::array<long, 5> data{};
        // The number of the last request of this connection the server had carried out when it
        // sent the event: a request this connection sent to the root comes back with its own.
        unsigned long serial = 0;
    };

    explicit WindowEvents(X11Display& display) : display_(display) {}

    // Starts or stops the events of `window` (the root too, with the requests sent to it); a
    // window that has gone is ignored.
    void Watch(std::uint64_t window);
    void Unwatch(std::uint64_t window);

    // The connection's socket: readable when events may be waiting.
    int FileDescriptor() const;
    // Whether events have already been read into the connection's queue (no request is made):
    // a reply read for another call brings them in without the socket saying so.
    bool Queued() const;
    // Every event that has arrived, without waiting; nothing once the connection has broken.
    std::vector<Event> Take();

    // The atom of a property name, for comparing with Event::property.
    std::uint64_t Atom(const std::string& name);

private:
    X11Display& display_;
};

} // namespace platform::x11
