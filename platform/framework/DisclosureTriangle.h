#pragma once
#include <functional>

#include "platform/framework/Control.h"

namespace platform {

// A triangle pointing right (closed) or down (open); each click flips it.
class DisclosureTriangle : public Control {
public:
    DisclosureTriangle(Window& owner, std::string name, int index = -1);

    bool Value() const;
    void SetValue(bool open);

    std::function<void()> Action;
};

} // namespace platform
