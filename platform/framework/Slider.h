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

    std::function<void()> ValueChanged;
};

} // namespace platform
