#pragma once
#include <functional>
#include <string>

#include "platform/framework/Control.h"

namespace platform {

// A one-line text field.
class EditField : public Control {
public:
    EditField(Window& owner, std::string name, int index = -1);

    std::string Text() const;
    void SetText(const std::string& text);
    int Length() const; // in characters
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int start, int length);
    void SetReadOnly(bool readOnly);
    // The most characters typing may leave in the field (0: no limit); text set in code is kept.
    void SetLimitText(int characters);
    void SetAlignment(int alignment); // 0 default, 1 left, 2 centre, 3 right

    std::function<void()> TextChange;

private:
    int limit_ = 0;
};

} // namespace platform
