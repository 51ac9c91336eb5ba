#pragma once
#include <functional>
#include <string>

#include "platform/framework/Control.h"

namespace platform {

class CheckBox : public Control {
public:
    CheckBox(Window& owner, std::string name, int index = -1);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Value() const;
    void SetValue(bool checked); // runs Action when the value changes, as a click does

    std::function<void()> Action;

protected:
    int TextWidth() const override;
};

} // namespace platform
