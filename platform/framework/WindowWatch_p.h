#pragma once
// Inside the framework only: a watch of what the X server says of one of the program's windows,
// until what it waits for holds, bounded in time. GUI thread.

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/framework/WindowEventPump_p.h"

class QWidget;

namespace platform {

// Runs `look` at each event of the window that `wanted` lets through, until `look` says what it
// waits for holds or `giveUpMs` have passed; then `end` runs, once, the window's events are
// forgotten and the watch deletes itself when the event loop next runs. A child of the widget: it
// goes with it, and with it the listener. A watch deleted before its end (its widget gone, or
// replaced by a new watch) does not run `end`.
class WindowWatch : public QObject {
public:
    using Wanted = std::function<bool(const WindowEventPump::Event&)>;
    // True when the watch is done.
    using Look = std::function<bool()>;
    using End = std::function<void(const WindowWatch&)>;

    WindowWatch(QWidget& widget, int giveUpMs, Wanted wanted, Look look, End end);
    ~WindowWatch() override;
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Looks now, as at an event: what the watch waits for may hold already.
    void LookNow();
    // Ends the watch now, as when the time is up.
    void Finish();

private:
    Look look_;
    End end_;
    int listener_ = 0;
    bool finished_ = false;
    QTimer giveUp_;
};

} // namespace platform
