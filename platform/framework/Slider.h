#pragma once
#include <functional>

#include "platform/framework/Control.h"

namespace platform {

class Slider : public Control {
public:
    Slider(Window& owner, std::string name, int index = -1);

    int Minimum() const;
    int Maximum() const;
    void SetRange(int minimum, int maximum);
    int Value() const;
    void SetValue(int value);
    // How far the arrow keys (line) and Page Up/Down or a click beside the knob (page) move it.
    int LineStep() const;
    void SetLineStep(int step);
    int PageStep() const;
    void SetPageStep(int step);

    std::function<void()> ValueChanged;
};

} // namespace platform
