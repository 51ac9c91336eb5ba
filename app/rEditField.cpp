/*
 * An edit field that adds its own Select All handler and, when menus are enabled, turns that item
 * on and sets the captions of Cut, Copy, Paste and Clear.
 */
#include "app/rEditField.h"

#include "app/MenuItems.h"

rEditField::rEditField(platform::Window& owner, std::string name, int index)
    : platform::EditField(owner, std::move(name), index) {
    // The field's own Select All, offered while it has the focus.
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

void rEditField::Event_EnableMenuItems() {
    platform::Need(EditSelectAll()).SetEnabled(true);
    platform::Need(EditCut()).SetText("Cut");
    platform::Need(EditCopy()).SetText("Copy");
    platform::Need(EditPaste()).SetText("Paste");
    platform::Need(EditClear()).SetText("Clear");
}

bool rEditField::_EditSelectAll_Action() {
    // Selects from position 0 through Length, the whole text.
    SetSelection(0, Length());
    return false;
}
