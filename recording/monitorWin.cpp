/*
 * The capture monitor: a floating, resizable window whose canvas is painted solid black, placed at
 * the bottom right of the desktop's work area when it opens. Its close box hides it instead of
 * closing it, except while the program quits. HideForAWhile and ComeBack work as a pair through
 * away_ and wasShown_.
 */
#include "recording/monitorWin.h"

#include "app/FileGlobals.h"
#include "app/Quorvane_Module.h"
#include "platform/framework/WindowFocus.h"

using namespace platform;

std::shared_ptr<monitorWin> monitorWin::Instance() {
    return ImplicitInstance<monitorWin>();
}

void monitorWin::Layout() {
    WindowDesign d;
    d.Title = "Monitor";
    d.Width = 400;
    d.Height = 300;
    d.Frame = WindowFrame::GlobalFloating;
    d.Resizable = true;
    d.CloseBox = true;
    d.Visible = true;
    d.TakesKeyboard = false; // a view: the keys stay with the program the user works in
    ApplyDesign(d);
}

void monitorWin::CreateControls() {
    Canvas1 = AddControl<Canvas>("Canvas1");
    Canvas1->SetBounds(0, 0, 400, 300);
    Canvas1->LockLeft = Canvas1->LockTop = Canvas1->LockRight = Canvas1->LockBottom = true;
    Canvas1->EraseBackground = true;
    Canvas1->SetAcceptFocus(false);
    Canvas1->Paint = [this](Graphics& g) { Canvas1_Paint(g); };
}

void monitorWin::Event_Open() {
    // At the bottom right of the desktop, inside the work area that the panels leave there, the
    // window manager's frame included.
    ScreenRect area = Screen(0);
    // Keeps the last screen whose bottom-right corner meets the desktop's size, so the screen at
    // the desktop's bottom right; with no match, screen 0.
    for (int i = 0; i < ScreenCount(); ++i) {
        const ScreenRect s = Screen(i);
        if (s.Left + s.Width == Quorvane_Module::ScreenWidth() &&
            s.Top + s.Height == Quorvane_Module::ScreenHeight()) {
            area = s;
        }
    }
    // The 8 pixels leave room for the frame: a 1920 x 1040 work area at 0, 0 and a 400 x 300
    // window give 1512, 732.
    PlaceInArea(area.AvailableLeft + area.AvailableWidth - (Width() + 8),
                area.AvailableTop + area.AvailableHeight - (Height() + 8), area.AvailableLeft,
                area.AvailableTop, area.AvailableWidth, area.AvailableHeight);
}

void monitorWin::Canvas1_Paint(Graphics& g) {
    g.ForeColor = RGB(0, 0, 0);
    g.FillRect(0, 0, Canvas1->Width(), Canvas1->Height());
}

bool monitorWin::Event_CancelClose(bool) {
    if (!FileGlobals::quiting) {
        Hide();
        return true;
    }
    return false;
}

void monitorWin::HideForAWhile() {
    // Only the first call records visibility; a second call would find the window already hidden
    // and record false.
    if (!away_) {
        away_ = true;
        wasShown_ = Visible();
    }
    Hide();
}

void monitorWin::ComeBack() {
    // Without an earlier HideForAWhile there is nothing to restore.
    if (!away_) {
        return;
    }
    away_ = false;
    if (wasShown_) {
        ShowKeepingFocus(*this);
    }
}
