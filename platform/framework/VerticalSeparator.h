#pragma once
#include "platform/framework/Control.h"

namespace platform {

// A vertical line.
class VerticalSeparator : public Control {
public:
    VerticalSeparator(Window& owner, std::string name, int index = -1);
};

} // namespace platform
