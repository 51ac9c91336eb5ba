#pragma once
#include <functional>
#include <string>

#include "platform/framework/Control.h"

namespace platform {

class PopupMenu : public Control {
public:
    PopupMenu(Window& owner, std::string name, int index = -1);

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int ListCount() const;
    std::string List(int row) const;
    int ListIndex() const;      // -1 when no row is chosen
    void SetListIndex(int row); // runs Change when the row changes
    std::string Text() const;   // the chosen row's text; empty when none

    std::function<void()> Change;
};

} // namespace platform
