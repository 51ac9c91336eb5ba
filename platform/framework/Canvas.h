#pragma once
// A drawing surface. What is drawn through Graphics() shows at once and stays until the next
// repaint, which erases (when EraseBackground is set), draws the backdrop and raises Paint.

#include <functional>
#include <memory>

#include "platform/framework/Control.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Picture.h"

namespace platform {

class Canvas : public Control {
public:
    Canvas(Window& owner, std::string name, int index = -1);
    ~Canvas() override;

    PicturePtr Backdrop() const { return backdrop_; }
    void SetBackdrop(PicturePtr picture);
    bool EraseBackground = true;
    // A ring in the highlight colour around the canvas while it has the keyboard focus, so the
    // user sees where typed keys and pasted pictures go. Drawn outside the canvas's own area.
    bool UseFocusRing = false;

    platform::Graphics& Graphics();
    void Refresh(bool erase = true);

    std::function<void(platform::Graphics&)> Paint;
    std::function<bool(int x, int y)> MouseDown; // true: the drag and up events follow
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void(int x, int y)> MouseMove;
    std::function<bool(const std::string& key)> KeyDown;

    struct Surface;
    Surface& surface() { return *surface_; }

private:
    PicturePtr backdrop_;
    std::unique_ptr<Surface> surface_;
};

} // namespace platform
