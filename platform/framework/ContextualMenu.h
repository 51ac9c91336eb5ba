#pragma once
// A contextual menu: a list of rows that pops up at the pointer. It has no place in the window;
// the window opens it, usually from a press for which IsContextualClick is true. Rows whose text
// is "-" are separators. All of it runs on the event loop.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Control.h"

namespace platform {

class ContextualMenu : public Control {
public:
    ContextualMenu(Window& owner, std::string name, int index = -1);
    ~ContextualMenu() override;

    void AddRow(const std::string& text);
    void AddSeparator() { AddRow("-"); }
    void DeleteAllRows();
    int Count() const { return static_cast<int>(rows_.size()); }
    std::string List(int row) const; // "" out of range

    // Shows the menu at the pointer and returns when it is closed. A chosen row raises Action
    // with the row's text after the menu has gone; nothing is raised when the user dismisses it.
    void Popup();

    std::function<void(const std::string& rowText)> Action;

private:
    std::vector<std::string> rows_;
};

// True while the press being handled asks for a contextual menu: the right button, or the left
// button with the Control key (the Super key) held.
bool IsContextualClick();

} // namespace platform
