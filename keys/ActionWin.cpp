/*
 * The "Actions" dialog lays out eight rows, each with a switch from the CheckBox4 array at its
 * left: width, height, date/time, fullscreen, camera (with "Re-center Camera"), position, cursor
 * visibility and cursor. "Set Position" opens the region window modally with the current rectangle
 * and reads back the rectangle placed there into PosX, PosY and the size fields. "Select..." opens
 * the cursor list in pick mode and keeps the chosen file name in cursorSelection. OK sets
 * btnreturn and hides the window; Cancel only hides it.
 */
#include "keys/ActionWin.h"

#include "app/Quorvane_Module.h"
#include "cursors/cursorlist.h"
#include "recording/Main.h"
#include "recording/screenWin.h"

using namespace platform;

std::shared_ptr<ActionWin> ActionWin::Instance() {
    return ImplicitInstance<ActionWin>();
}

void ActionWin::Layout() {
    WindowDesign d;
    d.Title = "Actions";
    d.Width = 380;
    d.Height = 357;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = true;
    d.MinimizeBox = true;
    d.ZoomBox = true;
    d.Resizable = true;
    d.Visible = true;
    ApplyDesign(d);
}

void ActionWin::CreateControls() {
    // Made in the order the Tab key goes through them; labels and lines, which take no focus, last.
    PushButton3 = AddControl<PushButton>("PushButton3");
    PushButton3->SetBounds(123, 215, 99, 20);
    PushButton3->SetTextSize(12);
    PushButton3->SetCaption("Set Position");
    PushButton3->Action = [this] { PushButton3_Action(); };

    CheckBox1 = AddControl<CheckBox>("CheckBox1");
    CheckBox1->SetBounds(55, 120, 152, 20);
    CheckBox1->SetCaption("Show Date/Time");

    PopupMenu1 = AddControl<PopupMenu>("PopupMenu1");
    PopupMenu1->SetBounds(119, 180, 117, 20);
    // The camera modes, with "Fixed" (row 0) preselected.
    for (const char* row : {"Fixed", "Smooth Pan", "Auto Pan", "Scroll"}) {
        PopupMenu1->AddRow(row);
    }
    PopupMenu1->SetListIndex(0);

    CheckBox2 = AddControl<CheckBox>("CheckBox2");
    CheckBox2->SetBounds(55, 149, 89, 20);
    CheckBox2->SetCaption("Fullscreen");

    EditField2 = AddControl<rEditField>("EditField2");
    EditField2->SetBounds(129, 51, 80, 22);
    EditField2->SetText("400");
    EditField3 = AddControl<rEditField>("EditField3");
    EditField3->SetBounds(129, 87, 80, 22);
    EditField3->SetText("300");

    // The switches of rows 0 to 7, from the top.
    const int switchTop[8] = {52, 88, 120, 149, 181, 215, 250, 282};
    // The switches form one control array named CheckBox4, indexed 0 to 7 by row. Each is placed
    // at its row's top from switchTop and made where it falls in the Tab order.
    auto addSwitch = [&](int i) {
        CheckBox4[i] = AddControl<CheckBox>("CheckBox4", i);
        CheckBox4[i]->SetBounds(8, switchTop[i], 22, 20);
    };
    for (int i = 0; i <= 4; ++i) {
        addSwitch(i);
    }

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(291, 326, 79, 20);
    PushButton1->SetCaption("OK");
    PushButton1->SetDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(202, 326, 79, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->SetCancel(true);
    PushButton2->Action = [this] { PushButton2_Action(); };

    for (const auto& b : {PushButton1, PushButton2}) {
        b->LockLeft = false;
        b->LockTop = false;
        b->LockRight = true;
        b->LockBottom = true;
    }

    addSwitch(5);

    CheckBox3 = AddControl<CheckBox>("CheckBox3");
    CheckBox3->SetBounds(247, 181, 132, 20);
    CheckBox3->SetTextSize(12);
    CheckBox3->SetCaption("Re-center Camera");
    CheckBox3->SetHelpTag("Check to immediately center the camera to the cursor");

    addSwitch(6);

    CheckBox5 = AddControl<CheckBox>("CheckBox5");
    CheckBox5->SetBounds(55, 250, 138, 20);
    CheckBox5->SetCaption("Cursor Visibility");

    addSwitch(7);

    PushButton6 = AddControl<PushButton>("PushButton6");
    PushButton6->SetBounds(119, 283, 85, 20);
    PushButton6->SetCaption("Select...");
    PushButton6->Action = [this] { PushButton6_Action(); };

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(12, 10, 357, 20);
    StaticText1->SetAlignment(2);
    StaticText1->SetText("Check the boxes to the left to activate the action:");
    StaticText1->LockRight = true;

    // Each entry holds a reference to its member, so assigning l.text inside the loop fills
    // StaticText2 to StaticText6 themselves.
    struct Label {
        std::shared_ptr<StaticText>& text;
        const char* name;
        const char* caption;
        int left, top, width;
    };
    for (const Label& l : {Label{StaticText2, "StaticText2", "Width:", 55, 52, 56},
                           Label{StaticText3, "StaticText3", "Height:", 55, 88, 56},
                           Label{StaticText4, "StaticText4", "Camera:", 53, 180, 79},
                           Label{StaticText5, "StaticText5", "Position:", 53, 215, 58},
                           Label{StaticText6, "StaticText6", "Cursor:", 53, 282, 58}}) {
        l.text = AddControl<StaticText>(l.name);
        l.text->SetBounds(l.left, l.top, l.width, 20);
        l.text->SetText(l.caption);
    }

    // The lines between the rows, and the one between the switches and the rows.
    struct Line {
        std::shared_ptr<Separator>& line;
        const char* name;
        int top;
    };
    for (const Line& l : {Line{Separator2, "Separator2", 41}, Line{Separator3, "Separator3", 78},
                          Line{Separator4, "Separator4", 113}, Line{Separator5, "Separator5", 142},
                          Line{Separator6, "Separator6", 171}, Line{Separator7, "Separator7", 206},
                          Line{Separator8, "Separator8", 241}, Line{Separator9, "Separator9", 275},
                          Line{Separator10, "Separator10", 309}}) {
        l.line = AddControl<Separator>(l.name);
        l.line->SetBounds(1, l.top, 378, 4);
        l.line->LockRight = true;
    }
    // The vertical line that divides the switch column from the rows.
    Separator1 = AddControl<VerticalSeparator>("Separator1");
    Separator1->SetBounds(29, 43, 9, 270);
}

// btnreturn is set only here, so it is true only after OK.
void ActionWin::PushButton1_Action() {
    btnreturn = true;
    Hide();
}

void ActionWin::PushButton2_Action() {
    Hide();
}

// Before the region window opens, PosX and PosY are moved out by 3 and the size grown by 6 to
// cover its frame; afterwards the frame is taken back off. For example, PosX 100 with width 400
// gives oX 97 and oW 406, and a canvas left at 97 and 406 wide returns PosX 100 and width 400.
void ActionWin::PushButton3_Action() {
    auto main = Main::Instance();
    auto region = screenWin::Instance();
    // The region window works with the rectangle grown by its 3-pixel frame. A size whose switch
    // is off comes from the main window's fields.
    region->oX = PosX - 3;
    region->oY = PosY - 3;
    const double width = Val(CheckBox4[0]->Value() ? EditField2->Text() : main->EditField2->Text());
    const double height = Val(CheckBox4[1]->Value() ? EditField3->Text() : main->EditField3->Text());
    region->oW = ToInteger(width + 6);
    region->oH = ToInteger(height + 6);
    // The region window shows the cursor exactly when "Cursor Visibility" is checked here,
    // whatever that row's switch says.
    region->cursorVis = CheckBox5->Value();
    region->donthide = false;
    region->load();
    region->ShowModal();
    // Without the region window's btnreturn, the position and the size fields stay as they were.
    if (region->btnreturn) {
        PosX = region->Canvas1->Left() + 3;
        PosY = region->Canvas1->Top() + 3;
        EditField2->SetText(Str(region->Canvas1->Width() - 6));
        EditField3->SetText(Str(region->Canvas1->Height() - 6));
    }
    // The region window is closed whichever way it was left.
    region->doClose();
}

void ActionWin::PushButton6_Action() {
    // The list works in pick mode exactly while this flag is up, also when something below throws.
    struct PickMode {
        PickMode() { Quorvane_Module::actionWinActivate = true; }
        ~PickMode() { Quorvane_Module::actionWinActivate = false; }
    } pickMode;
    // Both the pick flag and pickSelection are set before Instance makes the list, as the list
    // requires, so the current choice is its preselected row.
    cursorlist::pickSelection = cursorSelection;
    auto list = cursorlist::Instance();
    list->ShowModal();
    // A list closed by its Cancel or close box leaves the choice as it was.
    if (!list->IsClosed()) {
        if (list->btnreturn) {
            // The list's text is the chosen file's full name, ".kvz" included.
            cursorSelection = list->ListBox1->Text();
        }
        // In pick mode "Select" only hides the list, so the list is closed here.
        list->Close();
    }
}
