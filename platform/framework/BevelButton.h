/*
 * A captioned button control with an Action callback, whose text width feeds Control's fitting of
 * its bounds.
 */
#pragma once
#include <functional>
#include <string>

#include "platform/framework/Control.h"

namespace platform {

// A small flat button with a caption.
class BevelButton : public Control {
public:
    BevelButton(Window& owner, std::string name, int index = -1);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void Push();

    std::function<void()> Action;

protected:
    int TextWidth() const override;
    // An anchor of 0 makes FitText widen the button by half the extra width on each side, so the
    // caption stays centred.
    int TextAnchor() const override { return 0; }
};

} // namespace platform
