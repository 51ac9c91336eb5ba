#pragma once
#include "platform/framework/Control.h"

namespace platform {

// A horizontal line.
class Separator : public Control {
public:
    Separator(Window& owner, std::string name, int index = -1);
};

} // namespace platform
