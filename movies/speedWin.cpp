/*
 * A small modal dialog that asks for a percentage. OK sets btnreturned and hides the window, while
 * Cancel only hides it. Hiding ends the opener's modal run, so the opener can then read EditField1
 * and close the window. The field's Open event selects all of its text.
 */
#include "movies/speedWin.h"

using namespace platform;

std::shared_ptr<speedWin> speedWin::Instance() {
    return ImplicitInstance<speedWin>();
}

void speedWin::Layout() {
    WindowDesign d;
    d.Title = "Change Speed...";
    d.Width = 235;
    d.Height = 88;
    // Attached to the movie window it retimes: a dialog above it.
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = true;
    d.ZoomBox = true;
    d.MinimizeBox = true;
    d.Resizable = true;
    d.Placement = WindowPlacement::ParentCentered;
    d.Visible = false; // the opener shows it modally
    ApplyDesign(d);
}

void speedWin::CreateControls() {
    // Made in the order the Tab key goes through them.
    EditField1 = AddControl<EditField>("EditField1");
    EditField1->SetBounds(134, 14, 63, 22);
    // The movie window divides the selection's length by percent / 100, so 200 turns a 4 s stretch
    // into 2 s.
    EditField1->SetText("200");
    EditField1->Open = [this] { EditField1_Open(); };

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(20, 15, 100, 20);
    StaticText1->SetText("Change Speed:");

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(152, 58, 75, 20);
    PushButton1->SetCaption("OK");
    PushButton1->SetDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(66, 58, 75, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->Action = [this] { PushButton2_Action(); };

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(206, 15, 25, 20);
    StaticText2->SetText("%");
}

void speedWin::EditField1_Open() {
    // Typing replaces the whole percentage.
    EditField1->SetSelection(0, EditField1->Length());
}

void speedWin::PushButton1_Action() {
    btnreturned = true;
    // Hiding rather than closing keeps the field readable once the modal run ends.
    Hide();
}

void speedWin::PushButton2_Action() {
    Hide();
}
