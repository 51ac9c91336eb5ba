/*
 * Brings the X server's window events to the program's listeners while the Qt event loop runs. One
 * Pump, a child of the application, reads batches from x11::WindowEvents when its socket turns
 * readable, and also just before the loop blocks if events already sit in the connection's queue.
 * It passes each event to every listener of that event's window. Listen and Forget keep numbered
 * listeners and ask the server to watch a window only while at least one listener holds it. The
 * pump is made on first need; after Shutdown deletes it, Forget does nothing.
 */
#include "platform/framework/WindowEventPump_p.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/framework/X11Services_p.h"

namespace platform::WindowEventPump {

namespace {

class Pump : public QObject {
public:
    explicit Pump(x11::WindowEvents& events)
        : QObject(qApp), events_(events), notifier_(events.FileDescriptor(), QSocketNotifier::Read, this) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
        // Events read in with another call's reply wait in the connection's queue, where the
        // socket does not show them.
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            // Runs on every pass of the loop, so it drains only when someone listens and events
            // wait in the queue.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (!listeners_.empty() && events_.Queued()) {
                    Drain();
                }
            });
        }
    }

    // Ids come from ++last_ starting at 0, so 0 is never a listener and can mean "none" to the
    // callers. The window is watched on the server only for its first listener.
    int Listen(std::uint64_t window, Handler handler) {
        if (!Watched(window)) {
            events_.Watch(window);
        }
        listeners_[++last_] = {window, std::move(handler)};
        return last_;
    }

    // An id that is unknown or already forgotten is ignored.
    void Forget(int id) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) {
            return;
        }
        const std::uint64_t window = it->second.window;
        listeners_.erase(it);
        // Unwatches the window once its last listener is gone.
        if (!Watched(window)) {
            events_.Unwatch(window);
        }
    }

    x11::WindowEvents& events() { return events_; }

private:
    struct Listener {
        std::uint64_t window;
        Handler handler;
    };

    bool Watched(std::uint64_t window) const {
        for (const auto& [id, l] : listeners_) {
            if (l.window == window) {
                return true;
            }
        }
        return false;
    }

    // Until the queue is empty: the handlers' own calls to the server read in more events, which
    // the socket no longer shows.
    void Drain() {
        // Each Take returns one batch; the loop stops only at an empty batch.
        for (auto events = events_.Take(); !events.empty(); events = events_.Take()) {
            Dispatch(events);
        }
    }

    void Dispatch(const std::vector<Event>& events) {
        for (const Event& e : events) {
            // The ids are gathered first because a handler may Listen or Forget, which would
            // change the map being walked. A listener forgotten meanwhile fails the find below and
            // is skipped.
            std::vector<int> ids;
            for (const auto& [id, l] : listeners_) {
                if (l.window == e.window) {
                    ids.push_back(id);
                }
            }
            for (int id : ids) {
                auto it = listeners_.find(id);
                if (it != listeners_.end()) {
                    // The copy keeps the function alive while it runs, since Forget erases the
                    // stored one.
                    const Handler handler = it->second.handler; // it may forget itself
                    handler(e);
                }
            }
        }
    }

    x11::WindowEvents& events_;
    QSocketNotifier notifier_;
    std::map<int, Listener> listeners_;
    int last_ = 0;
};

// The QPointer reads null once the pump is deleted, by Shutdown or with the application.
QPointer<Pump>& Existing() {
    static QPointer<Pump> pump;
    return pump;
}

// Without qApp or an X11 connection this returns null, and a later call tries again.
Pump* ThePump() {
    auto& pump = Existing();
    if (!pump && qApp) {
        if (auto* x = X11()) {
            pump = new Pump(x->events);
        }
    }
    return pump;
}

} // namespace

// Returns 0 with no pump or for window 0; Forget(0) is then harmless.
int Listen(std::uint64_t window, Handler handler) {
    auto* pump = ThePump();
    return pump && window != 0 ? pump->Listen(window, std::move(handler)) : 0;
}

void Forget(int listener) {
    // Uses Existing rather than ThePump so that forgetting never creates a pump.
    if (auto& pump = Existing(); pump && listener != 0) {
        pump->Forget(listener);
    }
}

std::uint64_t Atom(const char* name) {
    auto* pump = ThePump();
    return pump ? pump->events().Atom(name) : 0;
}

KeyboardWatch::KeyboardWatch(std::uint64_t window, std::function<void()> look) {
    auto* x = X11();
    if (!x) {
        return;
    }
    // The four atoms are looked up once and captured by value in the handler.
    const std::array<std::uint64_t, 4> telling = {Atom("_NET_ACTIVE_WINDOW"), Atom("_NET_CURRENT_DESKTOP"),
                                                  Atom("WM_STATE"), Atom("_NET_WM_STATE")};
    auto handler = [telling, look = std::move(look)](const Event& e) {
        using Kind = x11::WindowEvents::Kind;
        // Drops configure events, requests and changes of any property not in the four; map,
        // unmap, destroy and focus events reach look.
        if (e.kind == Kind::Configure || e.kind == Kind::Request ||
            (e.kind == Kind::Property &&
             std::find(telling.begin(), telling.end(), e.property) == telling.end())) {
            return;
        }
        look();
    };
    root_ = Listen(x->display.RootWindowId(), handler);
    window_ = Listen(window, handler);
}

// The moved-from watch is left with 0 ids, so its destructor forgets nothing.
KeyboardWatch::KeyboardWatch(KeyboardWatch&& other) noexcept
    : root_(std::exchange(other.root_, 0)), window_(std::exchange(other.window_, 0)) {}

KeyboardWatch& KeyboardWatch::operator=(KeyboardWatch&& other) noexcept {
    if (this != &other) {
        // Drops this watch's own listeners before taking over the other's.
        Forget(root_);
        Forget(window_);
        root_ = std::exchange(other.root_, 0);
        window_ = std::exchange(other.window_, 0);
    }
    return *this;
}

KeyboardWatch::~KeyboardWatch() {
    Forget(root_);
    Forget(window_);
}

void Shutdown() {
    // With no pump, data() is null and the delete does nothing.
    delete Existing().data();
}

} // namespace platform::WindowEventPump
