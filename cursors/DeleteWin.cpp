/*
 * Builds the confirmation dialog the cursor list opens before it deletes a cursor file: a hidden
 * modal dialog centred on its parent, with a caution sign and Delete and Cancel buttons. Delete
 * sets btnreturned and Cancel leaves it alone. Both buttons only hide the window, so once
 * ShowModal returns the opener can still read the flag before it closes the window.
 */
#include "cursors/DeleteWin.h"

using namespace platform;

std::shared_ptr<DeleteWin> DeleteWin::Instance() {
    return ImplicitInstance<DeleteWin>();
}

void DeleteWin::Layout() {
    WindowDesign d;
    d.Title = "Delete Cursor";
    d.Width = 399;
    d.Height = 117;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = false;
    d.Resizable = false;
    d.Placement = WindowPlacement::ParentCentered;
    d.Visible = false; // shown modally by its opener
    ApplyDesign(d);
}

void DeleteWin::CreateControls() {
    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(72, 14, 302, 57);
    StaticText1->SetMultiline(true);
    StaticText1->SetAlignment(1);
    StaticText1->SetTextColor(RGB(0, 0, 0));
    StaticText1->SetText("Are you sure you want to delete the selected cursor from the list?");

    Canvas1 = AddControl<Canvas>("Canvas1");
    Canvas1->SetBounds(20, 14, 32, 32);
    Canvas1->SetAcceptFocus(false);
    Canvas1->Paint = [this](Graphics& g) { Canvas1_Paint(g); };

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(299, 83, 85, 20);
    PushButton1->SetCaption("Delete");
    PushButton1->SetDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(202, 83, 85, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->SetCancel(true);
    PushButton2->Action = [this] { PushButton2_Action(); };
}

// The caution sign: a yellow triangle with an exclamation mark, from the canvas's top-left corner.
void DeleteWin::Canvas1_Paint(Graphics& g) {
    g.ForeColor = RGB(250, 200, 30);
    // The triangle widens by one pixel on each side every two rows. At y = 2, half is 1, giving a
    // line from x 15 to 16. At y = 29, half is 14, giving a line from x 2 to 29, so the base
    // nearly spans the 32-pixel canvas.
    for (int y = 2; y < 30; ++y) {
        int half = (y - 2) / 2 + 1;
        g.DrawLine(16 - half, y, 16 + half - 1, y);
    }
    g.ForeColor = RGB(0, 0, 0);
    // The mark's bar, then its dot, three pixels wide around the triangle's middle column.
    g.FillRect(15, 10, 3, 11);
    g.FillRect(15, 24, 3, 3);
}

void DeleteWin::PushButton1_Action() {
    btnreturned = true;
    Hide();
}

void DeleteWin::PushButton2_Action() {
    Hide();
}
