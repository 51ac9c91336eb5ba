#pragma once
#include <functional>
#include <string>

#include "platform/framework/Control.h"

namespace platform {

class PushButton : public Control {
public:
    PushButton(Window& owner, std::string name, int index = -1);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetDefault(bool isDefault); // answers Return
    void SetCancel(bool isCancel);   // answers Escape
    bool IsDefault() const { return default_; }
    bool IsCancel() const { return cancel_; }
    // Presses the button in code: its Action runs at once.
    void Push();

    std::function<void()> Action;

protected:
    int TextWidth() const override;
    int TextAnchor() const override { return 0; }

private:
    bool default_ = false;
    bool cancel_ = false;
};

} // namespace platform
