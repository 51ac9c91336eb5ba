#include "platform/framework/NestedLoops_p.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/framework/Dispatch.h"

namespace platform::NestedLoops {

namespace {

int g_loops = 0;
int g_events = 0;
bool g_scheduled = false;
std::vector<std::shared_ptr<void>> g_kept;
std::vector<std::function<void()>> g_actions;

// How long a waiting handler is looked at again: cheap, and soon enough for a quit.
constexpr int kRecheckMs = 20;

bool AtTopLevel() {
    // The flush itself runs as one event of the main loop.
    return g_loops == 0 && g_events <= 1;
}

void Schedule(int milliseconds);

void Flush() {
    g_scheduled = false;
    if (!AtTopLevel()) {
        Schedule(kRecheckMs);
        return;
    }
    // Released first: an action (a quit) may close windows that are then kept anew.
    std::vector<std::shared_ptr<void>> kept;
    kept.swap(g_kept);
    kept.clear();
    std::vector<std::function<void()>> actions;
    actions.swap(g_actions);
    for (auto& a : actions) {
        Dispatch(a);
    }
}

void Schedule(int milliseconds) {
    if (g_scheduled || !QCoreApplication::instance()) {
        return;
    }
    g_scheduled = true;
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), [] { Flush(); });
}

} // namespace

Loop::Loop() {
    ++g_loops;
}
Loop::~Loop() {
    --g_loops;
}

Event::Event() {
    ++g_events;
}
Event::~Event() {
    --g_events;
}

bool HandlerWaiting() {
    return g_loops > 0 || g_events > 1;
}

void KeepWhileHandlersRun(std::shared_ptr<void> object) {
    if (!object || (g_loops == 0 && g_events == 0)) {
        return;
    }
    g_kept.push_back(std::move(object));
    Schedule(0);
}

void WhenUnwound(std::function<void()> action) {
    g_actions.push_back(std::move(action));
    Schedule(0);
}

void CancelDialogs() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) {
            break;
        }
    }
    std::vector<QPointer<QDialog>> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) {
            dialogs.emplace_back(d);
        }
    }
    for (auto& d : dialogs) {
        if (d) {
            d->reject();
        }
    }
}

void ReleaseAll() {
    g_actions.clear();
    g_kept.clear();
}

} // namespace platform::NestedLoops
