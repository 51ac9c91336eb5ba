#pragma once
// What the two keyboard watches share, the hand-back to the program the user worked in
// (FrontHandBack) and the return to the window a closed window was opened from (KeyboardReturn):
// a window asked forward, asked again while the window manager does not answer, what moves the
// keyboard watched, and an end to the watch a fixed time after the first request.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/framework/WindowEventPump_p.h"

namespace platform {

struct X11Services;

class KeyboardAsk {
public:
    // `look` runs at each change of what holds the keyboard and when the manager may have
    // answered; `timeUp` when the watch has lasted its limit.
    KeyboardAsk(std::function<void()> look, std::function<void()> timeUp);

    // Watches `window`, which the caller has just asked forward, for `limitMs` at most.
    void Start(X11Services& x, std::uint64_t window, int limitMs);
    // Ends the watch; false when none ran.
    bool Stop();
    bool Running() const { return running_; }

    std::uint64_t Target() const { return target_; }
    // Whether the X window `id` is one of the program's, a top-level or a native part of one.
    static bool Ours(std::uint64_t id);
    // The user acted: another desktop chosen, the window minimised or hidden.
    bool PutAway(X11Services& x) const;
    // Looks again `ms` from now.
    void LookAgainIn(qint64 ms);
    // Asks the manager to bring the window forward when `front` is another, else gives the window
    // the keys when `giveFocus` (named active, but the keys go elsewhere: the focus fell to the
    // root with a window that went). Not twice within kAskAgainMs: a request the manager ignores
    // says nothing, so it is asked again then.
    void AskAgain(X11Services& x, std::uint64_t front, bool giveFocus);

    static constexpr qint64 kAskAgainMs = 100;

private:
    std::function<void()> look_;
    bool running_ = false;
    std::uint64_t target_ = 0;
    long desktop_ = -1;
    WindowEventPump::KeyboardWatch keyboardWatch_;
    QTimer limit_;        // ends the watch a fixed time after the first request
    QTimer lookAgain_;    // looks again when the manager may have answered
    QElapsedTimer asked_; // since the window was last asked forward
};

} // namespace platform
