#include "app/aboutwin2.h"

#include "app/MenuItems.h"
#include "app/Resources.h"

using namespace platform;

std::shared_ptr<aboutwin2> aboutwin2::Instance() {
    return ImplicitInstance<aboutwin2>();
}

void aboutwin2::Layout() {
    WindowDesign d;
    d.Title = "About Tillowen";
    d.Width = 285;
    d.Height = 272;
    // Above the program's other windows, the floating main window included, as it comes up; not
    // tied to the main window, so that minimising it leaves the main window where it is.
    d.Frame = WindowFrame::Floating;
    d.CloseBox = true;
    d.Resizable = false;
    d.Placement = WindowPlacement::MainScreenCentered;
    d.Visible = true;
    ApplyDesign(d);
}

void aboutwin2::CreateControls() {
    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(13, 14, 261, 48);
    StaticText1->SetMultiline(true);
    StaticText1->SetAlignment(2);
    StaticText1->SetTextSize(18);
    StaticText1->SetTextColor(RGB(0, 0, 0));
    StaticText1->SetText("Tillowen\rFor Linux");

    Canvas1 = AddControl<Canvas>("Canvas1");
    Canvas1->SetBounds(79, 65, 128, 128);
    Canvas1->SetAcceptFocus(false);
    Canvas1->SetBackdrop(Resources::Tillowen_Icon());
}

void aboutwin2::AddMenuHandlers() {
    AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
    AddMenuHandler("WindowMinimize", [this] { return _WindowMinimize_Action(); });
}

void aboutwin2::Event_EnableMenuItems() {
    Need(FileClose()).SetEnabled(true);
}

bool aboutwin2::_FileClose_Action() {
    Close();
    return false;
}

bool aboutwin2::_WindowMinimize_Action() {
    SetCollapsedMBS(true);
    return false;
}
