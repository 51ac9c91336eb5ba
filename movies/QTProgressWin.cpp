#include "movies/QTProgressWin.h"

using namespace platform;

void QTProgressWin::Layout() {
    WindowDesign d;
    d.Title = "Progress";
    d.Width = 383;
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

void QTProgressWin::CreateControls() {
    ProgressBar1 = AddControl<ProgressBar>("ProgressBar1");
    ProgressBar1->SetBounds(20, 52, 265, 20);
    ProgressBar1->SetMaximum(1000);
    ProgressBar1->SetValue(0);
    ProgressBar1->LockRight = true;

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(20, 14, 143, 20);
    StaticText1->SetAlignment(1);

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(161, 14, 202, 20);
    StaticText2->SetAlignment(3);
    StaticText2->SetText("Calculating Time");
    StaticText2->LockRight = true;

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(297, 52, 66, 20);
    PushButton1->SetCaption("Cancel");
    PushButton1->SetCancel(true);
    PushButton1->LockLeft = false;
    PushButton1->LockRight = true;
    PushButton1->Action = [this] { PushButton1_Action(); };
}

void QTProgressWin::PushButton1_Action() {
    cancelled = true;
}
