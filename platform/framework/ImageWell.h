#pragma once
// A sunken frame that holds other controls placed over it (an image, a preview and its label).

#include "platform/framework/Control.h"

namespace platform {

class ImageWell : public Control {
public:
    ImageWell(Window& owner, std::string name, int index = -1);
};

} // namespace platform
