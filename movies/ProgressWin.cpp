#include "movies/ProgressWin.h"

#include "movies/RemainingTime.h"

using namespace platform;

void ProgressWin::Layout() {
    WindowDesign d;
    d.Title = "Progress";
    d.Width = 376;
    d.Height = 92;
    d.Frame = WindowFrame::Document;
    d.CloseBox = false;
    d.Resizable = false;
    d.ZoomBox = false;
    d.MinimizeBox = true;
    d.Placement = WindowPlacement::MainScreenCentered;
    d.Visible = true;
    ApplyDesign(d);
}

void ProgressWin::CreateControls() {
    ProgressBar1 = AddControl<ProgressBar>("ProgressBar1");
    ProgressBar1->SetBounds(20, 52, 258, 20);
    ProgressBar1->SetMaximum(1000);
    ProgressBar1->SetValue(0);
    ProgressBar1->LockRight = true;

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(20, 14, 158, 20);
    StaticText1->SetAlignment(1);

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(182, 14, 174, 20);
    StaticText2->SetAlignment(3);
    StaticText2->LockLeft = false;
    StaticText2->LockRight = true;

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(290, 51, 66, 20);
    PushButton1->SetCaption("Cancel");
    PushButton1->SetCancel(true);
    PushButton1->Action = [this] { PushButton1_Action(); };
}

void ProgressWin::PushButton1_Action() {
    cancelled = true;
}

void ProgressWin::UpdateTime(double p) {
    StaticText2->SetText(RemainingTime::Text(p, Ticks() - time));
}

void ProgressWin::InitTime() {
    time = Ticks();
}
