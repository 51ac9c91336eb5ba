#pragma once
#include "platform/framework/Control.h"

namespace platform {

// A horizontal bar that fills as Value goes from 0 to Maximum.
//
// Threads: the event loop's thread.
class ProgressBar : public Control {
public:
    ProgressBar(Window& owner, std::string name, int index = -1);

    int Value() const;
    void SetValue(int value); // clamped to 0..Maximum
    int Maximum() const;
    void SetMaximum(int maximum);
};

} // namespace platform
