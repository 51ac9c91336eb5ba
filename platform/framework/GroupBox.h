#pragma once
#include <string>

#include "platform/framework/Control.h"

namespace platform {

// A titled frame drawn behind the controls that lie inside it; it never takes the focus.
class GroupBox : public Control {
public:
    GroupBox(Window& owner, std::string name, int index = -1);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
};

} // namespace platform
