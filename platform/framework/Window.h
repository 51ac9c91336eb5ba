#pragma once
// Windows: design values, placement, showing (modeless and modal), hiding, closing, events,
// controls reached by name, and menu handlers by item name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/framework/MenuItem.h"
#include "platform/framework/Picture.h"

namespace platform {

class Control;
class Timer;

enum class WindowFrame {
    Document,       // title bar
    ModalDialog,    // dialog frame
    Floating,       // stays above the program's other windows
    GlobalFloating, // stays above the windows of every program
    Plain,          // no frame, no title bar
    Overlay,        // no frame, above every window, passes the window manager by; takes the
                    // keyboard when shown (a layer over the whole desktop)
};

enum class WindowPlacement { Default, ParentCentered, MainScreenCentered };

struct WindowDesign {
    std::string Title;
    int Width = 300;
    int Height = 300;
    int MinWidth = 64, MinHeight = 64, MaxWidth = 32000, MaxHeight = 32000;
    WindowFrame Frame = WindowFrame::Document;
    bool CloseBox = true;
    bool MinimizeBox = false;
    bool ZoomBox = false;
    bool Resizable = false;
    bool HasBackColor = false;
    Color BackColor = 0xFFFFFF;
    bool Visible = true;
    WindowPlacement Placement = WindowPlacement::Default;
    MenuItemPtr MenuBar; // the menu bar shown in the window; nil for none
    bool MenuBarVisible = true;
    // Holds the whole keyboard while shown, whatever program is in front.
    bool GrabKeyboard = false;
    // False for a view (a preview): the window manager is told it takes no keyboard, it is
    // shown without taking the keyboard, and a click in it brings the program forward.
    bool TakesKeyboard = true;
};

class Window : public std::enable_shared_from_this<Window> {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Geometry of the content area in screen pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // The rows of the window's own menu bar, between Top() and the content; 0 without one.
    int MenuBarHeight() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // Places the window at (left, top) as SetLeft and SetTop do, moved only as far as it takes
    // for the whole window, the window manager's frame and title bar included, to lie on the
    // desktop of desktopWidth x desktopHeight pixels; a window larger than the desktop starts at
    // its top-left edge. The frame is known only once the window manager has framed the window:
    // until then the window's own edges count, and it is placed again when the frame comes.
    void PlaceOnDesktop(int left, int top, int desktopWidth, int desktopHeight);
    // The same inside the area of areaWidth x areaHeight pixels at (areaLeft, areaTop), such as
    // the work area that the panels leave.
    void PlaceInArea(int left, int top, int areaLeft, int areaTop, int areaWidth, int areaHeight);

    bool Visible() const;
    void SetVisible(bool visible);
    std::string Title() const;
    void SetTitle(const std::string& title);
    bool MenuBarVisible() const;
    void SetMenuBarVisible(bool visible);
    bool FullScreen() const;
    void SetFullScreen(bool on);

    void Show();      // shows and brings to the front
    void ShowModal(); // shows and returns when the window is hidden or closed
    void Hide();
    void Close(); // raises Event_CancelClose(false) only for the close box, never here
    bool IsClosed() const;

    void Refresh(bool eraseBackground = true);
    void UpdateNow();

    // A picture drawn at the top-left of the content area, over the back colour.
    PicturePtr Backdrop() const;
    void SetBackdrop(PicturePtr picture);

    // Window extensions.
    bool CollapsedMBS() const;
    void SetCollapsedMBS(bool minimized);
    void SetModifiedMBS(bool modified);
    bool ModifiedMBS() const;
    void SetIgnoreClicksMBS(bool ignore);
    void SetStaysOnTop(bool on);
    std::uint64_t Handle() const; // the X11 window id; 0 before the window was shown

    // Events, raised by the framework.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual bool Event_CancelClose(bool /*appQuitting*/) { return false; }
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_KeyDown(const std::string& /*key*/) { return false; }
    virtual void Event_Resized() {}
    virtual void Event_Paint(Graphics&) {}
    // A press in the window outside every control that takes it, in content coordinates; true
    // takes the press, so that the drag and up events follow.
    virtual bool Event_MouseDown(int /*x*/, int /*y*/) { return false; }
    virtual void Event_MouseDrag(int /*x*/, int /*y*/) {}
    virtual void Event_MouseUp(int /*x*/, int /*y*/) {}

    // Called once after the controls exist; installs the window's menu handlers.
    virtual void AddMenuHandlers() {}
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool RunMenuHandler(const std::string& itemName);

    // Controls by name (and index, for control arrays).
    Control* ControlNamed(const std::string& name, int index = -1) const;

    struct Impl;
    Impl& impl() { return *impl_; }

    // Builds the window from its design; run by NewWindow.
    void Construct();
    // The content area changed size: moves the controls by their edge locks.
    void NotifyResized();

protected:
    // The design values, then the controls: overridden by every window class.
    virtual void Layout() {}
    virtual void CreateControls() {}
    void ApplyDesign(const WindowDesign& design);

    template <class C, class... Args> std::shared_ptr<C> AddControl(const std::string& name, Args&&... args) {
        auto c = std::make_shared<C>(*this, name, std::forward<Args>(args)...);
        RegisterControl(c);
        return c;
    }
    std::shared_ptr<Timer> AddTimer(const std::string& name);

private:
    void RegisterControl(std::shared_ptr<Control> c);
    void ShowLater(int milliseconds);

    std::unique_ptr<Impl> impl_;
    std::vector<std::shared_ptr<Control>> controls_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::map<std::string, std::function<bool()>> menuHandlers_;
};

// A new window of class T, built from its design and opened.
template <class T> std::shared_ptr<T> NewWindow() {
    auto w = std::make_shared<T>();
    w->Construct();
    return w;
}

// The open window of class T, or a new one when none is open.
template <class T> std::shared_ptr<T> ImplicitInstance();

int WindowCount();
std::shared_ptr<Window> WindowAt(int index);

template <class T> std::shared_ptr<T> ImplicitInstance() {
    for (int i = 0; i < WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<T>(WindowAt(i))) {
            return w;
        }
    }
    return NewWindow<T>();
}

} // namespace platform
