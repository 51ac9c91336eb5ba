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

// Levels of handling below the main loop (HandlingLevel).
int g_depth = 0;
bool g_scheduled = false;
std::vector<std::shared_ptr<void>> g_kept;
std::vector<std::function<void()>> g_actions;

bool Pending() {
    return !g_kept.empty() || !g_actions.empty();
}

void Schedule();

void Flush() {
    g_scheduled = false;
    // The flush itself runs as one event of the main loop. Delivered inside a nested loop instead,
    // it waits: the return to the main loop schedules it again.
    if (g_depth > 1) {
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

// The flush runs as the main loop's next event.
void Schedule() {
    if (g_scheduled || !QCoreApplication::instance()) {
        return;
    }
    g_scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Flush(); });
}

} // namespace

HandlingLevel::HandlingLevel() {
    ++g_depth;
}

HandlingLevel::~HandlingLevel() {
    if (--g_depth == 0 && Pending()) {
        Schedule();
    }
}

bool HandlerWaiting() {
    return g_depth > 1;
}

void KeepWhileHandlersRun(std::shared_ptr<void> object) {
    if (!object || g_depth == 0) {
        return;
    }
    // Let go when the depth is back to 0.
    g_kept.push_back(std::move(object));
}

void WhenUnwound(std::function<void()> action) {
    g_actions.push_back(std::move(action));
    if (g_depth == 0) {
        Schedule();
    }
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
