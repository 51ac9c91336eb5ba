#pragma once
// Inside the framework only: menu enabling, dispatch by item name, the Qt views of the menu
// model, and menu shortcuts that work in every window.

#include <string>

#include "platform/framework/MenuItem.h"

class QKeyEvent;
class QWidget;

namespace platform {
class WrappingMenuBar;
}

namespace platform::MenuSystem {

// The model changed: every view is brought up to date on the next turn of the event loop.
void ModelChanged();
// Brings every item's enabled state up to date: items with AutoEnable on are enabled, the others
// disabled; then the focused control, the front window and the application enable theirs.
void UpdateEnabling();
// Runs the handler of the item: the focused control's, else the front window's, else the
// application's (not past a modal window). False when nobody handles it.
bool DispatchItem(const std::string& itemName);
// Builds a menu bar view of the model in the window's own menu bar widget.
void AttachView(WrappingMenuBar* bar, const MenuItemPtr& root);
// A key press that is a menu shortcut of a visible, enabled item: runs the item and returns true.
// For a shortcut override, returns true when the press will be taken as a menu command.
bool HandleShortcut(QKeyEvent* event, bool isOverride);
// The text of a shortcut as shown in a menu ("Ctrl+Shift+S").
std::string DisplayShortcut(const std::string& shortcut);

} // namespace platform::MenuSystem
