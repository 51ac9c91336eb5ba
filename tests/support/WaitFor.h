#pragma once
// Waiting in tests that drive windows: the event loop runs while a test waits for something to
// hold, so windows map, draw and answer.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace testsupport {

// Handles events until ready() or the time is up; returns ready()'s last value.
inline bool WaitFor(const std::function<bool()>& ready, int milliseconds = 5000) {
    // A ticking timer wakes the loop, so waiting for events never sleeps past the deadline and a
    // condition changed by another thread is seen within a few milliseconds.
    QTimer ticker;
    ticker.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > milliseconds) {
            return ready();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Handles events for a while, so that windows are mapped and drawn.
inline void Pump(int milliseconds) {
    WaitFor([] { return false; }, milliseconds);
}

} // namespace testsupport
