#pragma once
#include <string>

#include "platform/framework/Control.h"
#include "platform/framework/Graphics.h"

namespace platform {

class StaticText : public Control {
public:
    StaticText(Window& owner, std::string name, int index = -1);
    ~StaticText() override;

    std::string Text() const;
    void SetText(const std::string& text); // a carriage return or line feed starts a new line
    void SetAlignment(int alignment);      // 0 default, 1 left, 2 centre, 3 right
    void SetMultiline(bool multiline);
    void SetTextColor(Color color);

protected:
    int TextWidth() const override;
    int TextHeight(int width) const override;
    int TextAnchor() const override;
    bool TextFromTop() const override { return true; }

private:
    // A label of one line with a text field, popup menu or button beside it on its row, to the
    // right of its text, shows its text on that control's baseline; run as the label is shown.
    void SitOnNeighbourBaseline();
};

} // namespace platform
