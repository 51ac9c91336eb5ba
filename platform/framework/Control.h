#pragma once
// The base of every control of a window: place, size, edge locks, state, font, focus, and the
// control's own menu handlers (used while it has the keyboard focus).

#include <functional>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace platform {

class Window;

class Control {
public:
    Control(Window& owner, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    int Index() const { return index_; }
    Window& Owner() const { return owner_; }

    // Window coordinates of the content area: the bounds the control was given. It may show wider
    // for its text, and a label higher or lower to sit on the baseline of the control beside it.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    // Which edges keep their distance to the window's edges when the window is resized.
    bool LockLeft = true, LockTop = true, LockRight = false, LockBottom = false;

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetHelpTag(const std::string& text);
    void SetTextFont(const std::string& font);
    void SetTextSize(double points); // classic 72-dpi points: pixels
    void SetBold(bool bold);
    void SetFocus();
    bool HasFocus() const;
    void SetAcceptFocus(bool accept);

    // Raised once, after every control of the window exists.
    std::function<void()> Open;

    // Menu enabling and handlers while this control has the focus.
    virtual void Event_EnableMenuItems() {}
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool RunMenuHandler(const std::string& itemName);

    // The window was resized: applies the edge locks.
    void WindowResized(int oldWidth, int oldHeight, int newWidth, int newHeight);

    QWidget* widget() const;

protected:
    void SetWidget(QWidget* widget); // made by the subclass, parented to the window's content

    // Places the widget from the control's bounds. A control whose one line of text is wider than
    // its box in the font in use grows to fit it, and one whose text is taller than its box grows
    // to its height; it shrinks back to its box when the text gets shorter: the designs' sizes were
    // made for another system's font. One that would grow up to its window's right edge moves left
    // instead, to keep a few pixels clear of it, and one that would grow past the bottom edge moves
    // up. Run after every change of the text, the font or the bounds.
    void FitText();
    // The width the control's one line of text needs, 0 when it has none to fit.
    virtual int TextWidth() const { return 0; }
    // The edge that stays in place when the control grows: -1 left, 0 both (centred), 1 right.
    virtual int TextAnchor() const { return -1; }
    // The height the control's text needs in a box of this width, 0 when it has none to fit. By
    // default that of the one line of a text field, popup menu, push button or check box, whose
    // style's frame and margins take the rest of the box.
    virtual int TextHeight(int width) const;
    // Whether the control shows its text from the top of its box, which then grows downwards;
    // otherwise the text is centred and the box grows both ways.
    virtual bool TextFromTop() const { return false; }
    // Shows the control this many pixels below its bounds (above when negative).
    void SetShift(int pixels);

private:
    Window& owner_;
    std::string name_;
    int index_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<std::string, std::function<bool()>> menuHandlers_;
};

} // namespace platform
