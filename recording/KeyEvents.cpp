#include "recording/KeyEvents.h"

#include "app/Quorvane_Module.h"
#include "recording/screenWin.h"

namespace {
constexpr int kEscape = 53;
constexpr int kReturn = 36;
constexpr int kKeypadEnter = 76;
constexpr int kSpace = 49;
} // namespace

bool KeyEvents::Event_KeyboardRawKeyDown(int, int keyCode, int, int) {
    if (!Quorvane_Module::screenSelectionVisible) {
        return false;
    }
    auto region = screenWin::Instance();
    // Return and Escape in the picture export dialog answer the dialog, not the region window.
    if (region->SavingPicture()) {
        return false;
    }
    if (keyCode == kEscape) {
        region->Cancel();
    } else if (keyCode == kReturn || keyCode == kKeypadEnter || keyCode == kSpace) {
        region->accept();
    }
    return false;
}
