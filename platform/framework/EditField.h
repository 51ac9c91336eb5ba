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

    // The Edit commands a text field carries out by itself, by menu item name: "EditCut",
    // "EditCopy", "EditPaste" and "EditClear". CanDoEditCommand says whether the command would do
    // something now: a selection to cut, copy or clear, text on the clipboard to paste; a
    // read-only field offers Copy only.
    static bool IsEditCommand(const std::string& itemName);
    bool CanDoEditCommand(const std::string& itemName) const;
    void DoEditCommand(const std::string& itemName);

    std::function<void()> TextChange;

private:
    int limit_ = 0;
};

} // namespace platform
