/*
 * Keeps a process-wide list of listener objects and feeds them raw key-down events, with Qt keys
 * translated to Mac virtual key codes. Listen adds an object once, and the destructor removes it.
 * KeyEvents::Deliver runs, through Dispatch, the handler of each listener still registered, and
 * reports whether any of them swallowed the key.
 */
#include "platform/framework/CarbonApplicationEventsMBS.h"

#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "platform/framework/Dispatch.h"
#include "platform/framework/KeyEvents_p.h"

namespace platform {

namespace {
std::vector<CarbonApplicationEventsMBS*>& Listeners() {
    // A function-local static is built on first use, so registration works whatever the order of
    // static initialisation.
    static std::vector<CarbonApplicationEventsMBS*> listeners;
    return listeners;
}
} // namespace

CarbonApplicationEventsMBS::CarbonApplicationEventsMBS() = default;

CarbonApplicationEventsMBS::~CarbonApplicationEventsMBS() {
    auto& l = Listeners();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void CarbonApplicationEventsMBS::Listen() {
    // The flag stops one object from being added twice, which would deliver each key to it twice.
    if (!listening_) {
        listening_ = true;
        Listeners().push_back(this);
    }
}

int MacKeyCodeForQtKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return 53;
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Enter:
        return 76;
    case Qt::Key_Space:
        return 49;
    case Qt::Key_Tab:
        return 48;
    case Qt::Key_Backspace:
        return 51;
    case Qt::Key_Delete:
        return 117;
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    case Qt::Key_F1:
        return 122;
    case Qt::Key_F2:
        return 120;
    case Qt::Key_F3:
        return 99;
    case Qt::Key_F4:
        return 118;
    case Qt::Key_F5:
        return 96;
    case Qt::Key_F6:
        return 97;
    case Qt::Key_F7:
        return 98;
    case Qt::Key_F8:
        return 100;
    case Qt::Key_F9:
        return 101;
    case Qt::Key_F10:
        return 109;
    case Qt::Key_F11:
        return 103;
    case Qt::Key_F12:
        return 111;
    default:
        return -1;
    }
}

namespace KeyEvents {
bool Deliver(QKeyEvent* event) {
    int code = MacKeyCodeForQtKey(event->key());
    // Keys with no Mac code, and any key while nobody listens, return false so the key carries on
    // normally.
    if (code < 0 || Listeners().empty()) {
        return false;
    }
    // The character is the first UTF-16 unit of the key's text, or 0 when it has none.
    int ch = event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    int mods = static_cast<int>(event->modifiers());
    bool swallowed = false;
    // A listener may go away while it handles the key: walk a copy.
    auto listeners = Listeners();
    for (auto* l : listeners) {
        auto& live = Listeners();
        // Skips a listener that an earlier handler destroyed during this delivery.
        if (std::find(live.begin(), live.end(), l) == live.end()) {
            continue;
        }
        // The call comes before `|| swallowed`, so every listener still gets the key after one has
        // swallowed it.
        Dispatch([&] { swallowed = l->Event_KeyboardRawKeyDown(ch, code, mods, 0) || swallowed; });
    }
    return swallowed;
}
} // namespace KeyEvents

} // namespace platform
