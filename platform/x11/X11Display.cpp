#include "X11Display.h"

#include "X11Error.h"
#include "detail/ErrorTrap.h"
#include "detail/XlibNative.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::x11 {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

// Xlib has one error handler per process. Ours records errors of our own connections and hands
// those of any other connection (a toolkit's) to the handler that was in force before.
// Another library's connection whose break we take over from that library's I/O error handler.
struct ForeignConnection {
    Display* dpy = nullptr;
    std::function<void()> onLost;
    bool lost = false;
};

struct HandlerRegistry {
    std::mutex mutex;
    std::vector<X11Display::Native*> displays;
    std::vector<std::unique_ptr<ForeignConnection>> foreign;
    Handler forward = nullptr;
};

HandlerRegistry& registry() {
    static HandlerRegistry r;
    return r;
}

int handleError(Display* display, XErrorEvent* event) {
    Handler forward = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        auto& list = registry().displays;
        auto it = std::find_if(list.begin(), list.end(), [&](auto* n) { return n->dpy() == display; });
        if (it != list.end()) {
            char text[256] = {};
            XGetErrorText(display, event->error_code, text, sizeof text);
            char detail[128];
            std::snprintf(detail, sizeof detail, " (request %d.%d, resource 0x%lx)", event->request_code,
                          event->minor_code, event->resourceid);
            (*it)->errorCount++;
            (*it)->lastErrorText = std::string(text) + detail;
            return 0;
        }
        forward = registry().forward;
    }
    return forward ? forward(display, event) : 0;
}

// Makes our handler the one in force; returns the one it replaced (ours when it already was).
Handler installHandler() {
    Handler previous = XSetErrorHandler(handleError);
    if (previous != handleError) {
        std::lock_guard lock(registry().mutex);
        registry().forward = previous;
    }
    return previous;
}

using IOHandler = int (*)(Display*);

// The process's one I/O error handler, which Xlib calls first when a call finds a connection
// broken: Xlib's own ends the process with exit(), and so does a toolkit's that hands on to it.
// For a connection of ours with a lost handler, and for a watched foreign one, it returns, and the
// connection's exit handler (connectionLost, foreignLost) runs next; any other connection goes to
// the handler that was in force before.
IOHandler g_forwardIO = nullptr;

int handleIOError(Display* display) {
    IOHandler forward = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        auto& list = registry().displays;
        auto it = std::find_if(list.begin(), list.end(), [&](auto* n) { return n->dpy() == display; });
        if (it != list.end() && (*it)->onLost) {
            return 0;
        }
        auto& foreign = registry().foreign;
        if (std::any_of(foreign.begin(), foreign.end(), [&](auto& c) { return c->dpy == display; })) {
            return 0;
        }
        forward = g_forwardIO;
    }
    return forward ? forward(display) : 0;
}

void installIOHandler() {
    IOHandler previous = XSetIOErrorHandler(handleIOError);
    if (previous != handleIOError) {
        std::lock_guard lock(registry().mutex);
        g_forwardIO = previous;
    }
}

// Xlib calls this when a call finds the connection broken, in place of ending the process; when it
// returns, the call and every later one on the connection fail at once.
void connectionLost(Display*, void* data) {
    auto* native = static_cast<X11Display::Native*>(data);
    if (native->lost) {
        return;
    }
    native->lost = true;
    if (native->onLost) {
        native->onLost();
    }
}

// The same for a foreign connection: its lost handler runs once, outside the registry's lock.
void foreignLost(Display*, void* data) {
    auto* connection = static_cast<ForeignConnection*>(data);
    if (connection->lost) {
        return;
    }
    connection->lost = true;
    if (connection->onLost) {
        connection->onLost();
    }
}

} // namespace

Atom X11Display::Native::atom(const std::string& name) {
    auto it = atoms.find(name);
    if (it != atoms.end()) {
        return it->second;
    }
    Atom a = XInternAtom(dpy(), name.c_str(), False);
    atoms.emplace(name, a);
    return a;
}

std::string X11Display::Native::whyRefused(const std::string& what) const {
    if (lost) {
        return "the X server has gone: the connection to the display broke";
    }
    if (lastErrorText.empty()) {
        return "the X server refused " + what;
    }
    return "the X server refused " + what + ": " + lastErrorText;
}

X11Display::X11Display(const std::string& name) : native_(std::make_unique<Native>()) {
    const char* wanted = name.empty() ? std::getenv("DISPLAY") : name.c_str();
    native_->display.reset(XOpenDisplay(wanted));
    if (!native_->display) {
        throw X11Error("cannot open X display \"" + std::string(wanted ? wanted : "") + "\"");
    }
    native_->screen = DefaultScreen(native_->dpy());
    native_->root = RootWindow(native_->dpy(), native_->screen);
    {
        std::lock_guard lock(registry().mutex);
        registry().displays.push_back(native_.get());
    }
    installHandler();
}

X11Display::~X11Display() {
    // Errors still in flight arrive before the connection closes, while we still know it.
    if (!native_->lost) {
        XSync(native_->dpy(), False);
    }
    std::lock_guard lock(registry().mutex);
    std::erase(registry().displays, native_.get());
}

std::string X11Display::Name() const {
    return DisplayString(native_->dpy());
}

void X11Display::Native::rootSize(int& width, int& height) {
    ::Window rootReturn = 0;
    int x = 0;
    int y = 0;
    unsigned int w = 0;
    unsigned int h = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(dpy(), root, &rootReturn, &x, &y, &w, &h, &border, &depth)) {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    } else {
        width = DisplayWidth(dpy(), screen);
        height = DisplayHeight(dpy(), screen);
    }
}

int X11Display::RootWidth() const {
    int w = 0;
    int h = 0;
    native_->rootSize(w, h);
    return w;
}

int X11Display::RootHeight() const {
    int w = 0;
    int h = 0;
    native_->rootSize(w, h);
    return h;
}

std::uint64_t X11Display::RootWindowId() const {
    return native_->root;
}

void X11Display::Flush() {
    XFlush(native_->dpy());
}

void X11Display::Sync() {
    ErrorTrap trap(*native_);
    XSync(native_->dpy(), False);
}

void X11Display::SetConnectionLostHandler(std::function<void()> lost) {
    {
        std::lock_guard lock(registry().mutex);
        native_->onLost = std::move(lost);
    }
    installIOHandler();
    XSetIOErrorExitHandler(native_->dpy(), connectionLost, native_.get());
}

void X11Display::WatchForeignConnection(void* display, std::function<void()> lost) {
    auto* dpy = static_cast<Display*>(display);
    if (!dpy) {
        return;
    }
    ForeignConnection* connection = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        auto& foreign = registry().foreign;
        auto it = std::find_if(foreign.begin(), foreign.end(), [&](auto& c) { return c->dpy == dpy; });
        if (it == foreign.end()) {
            foreign.push_back(std::make_unique<ForeignConnection>());
            it = std::prev(foreign.end());
            (*it)->dpy = dpy;
        }
        (*it)->onLost = std::move(lost);
        connection = it->get();
    }
    installIOHandler();
    XSetIOErrorExitHandler(dpy, foreignLost, connection);
}

bool X11Display::ConnectionLost() const {
    return native_->lost;
}

unsigned long X11Display::RequestsSent() const {
    // The serial number the next request will get; the first request is number 1.
    return XNextRequest(native_->dpy()) - 1;
}

unsigned long X11Display::ErrorCount() const {
    return native_->errorCount;
}

std::string X11Display::LastErrorText() const {
    return native_->lastErrorText;
}

ErrorTrap::ErrorTrap(X11Display::Native& native)
    : native_(native), countAtStart_(native.errorCount), previous_(installHandler()) {}

ErrorTrap::~ErrorTrap() {
    XSync(native_.dpy(), False);
    if (previous_ != handleError) {
        XSetErrorHandler(previous_);
    }
}

bool ErrorTrap::Failed() {
    XSync(native_.dpy(), False);
    bool failed = native_.errorCount != countAtStart_;
    countAtStart_ = native_.errorCount;
    return failed;
}

} // namespace platform::x11
