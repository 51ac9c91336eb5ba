/*
 * Lets the user pick one of twelve function keys and edit its action record in ActionWin. Each
 * button's handler finds the record at Quorvane_Module::KeyActions[index + 1] and copies it into a
 * fresh editor with FillEditor. It then runs the editor modally, copies the editor back with
 * ReadEditor on OK, and closes the editor. FillEditor and ReadEditor map the same fields the same
 * way, so a change to one must be mirrored in the other.
 */
#include "keys/sizekeyWin.h"

#include "app/Quorvane_Module.h"
#include "keys/ActionWin.h"
#include "recording/ActionClass.h"

using namespace platform;

std::shared_ptr<sizekeyWin> sizekeyWin::Instance() {
    return ImplicitInstance<sizekeyWin>();
}

void sizekeyWin::Layout() {
    WindowDesign d;
    d.Title = "Set Action Keys";
    d.Width = 331;
    d.Height = 270;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = true;
    d.MinimizeBox = false;
    d.ZoomBox = false;
    d.Resizable = false;
    d.Visible = true;
    ApplyDesign(d);
}

void sizekeyWin::CreateControls() {
    // Two columns of six rows, 34 pixels apart; the F12 row sits 2 pixels lower than the grid.
    for (int i = 0; i < 12; ++i) {
        const int left = i < 6 ? 25 : 178;
        // For example, i = 8 (F9) lands in the right column at left 178, top 14 + 34 * 2 = 82; its
        // button sits 34 pixels right and 2 down, at 212, 84.
        const int top = 14 + 34 * (i % 6) + (i == 11 ? 2 : 0);
        PushButton1[i] = AddControl<PushButton>("PushButton1", i);
        PushButton1[i]->SetBounds(left + 34, top + 2, 95, 20);
        PushButton1[i]->SetTextSize(12);
        PushButton1[i]->SetCaption("Set Action...");
        PushButton1[i]->SetHelpTag("Click to set an action to this function key");
        // The button passes itself, so the handler reads its control-array index instead of
        // capturing i.
        PushButton1[i]->Action = [this, b = PushButton1[i].get()] { PushButton1_Action(*b); };

        const std::string n = std::to_string(i + 1);
        StaticTexts[i] = AddControl<StaticText>("StaticText" + n);
        StaticTexts[i]->SetBounds(left, top, 27, 22);
        StaticTexts[i]->SetText("F" + n + ":");
    }

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(228, 236, 83, 20);
    PushButton2->SetCaption("Done");
    PushButton2->SetDefault(true);
    PushButton2->Action = [this] { PushButton2_Action(); };

    Separator1 = AddControl<Separator>("Separator1");
    Separator1->SetBounds(2, 220, 327, 4);
    Separator1->LockRight = true;

    StaticText13 = AddControl<StaticText>("StaticText13");
    StaticText13->SetBounds(9, 231, 214, 31);
    StaticText13->SetMultiline(true);
    StaticText13->SetTextFont("Geneva");
    StaticText13->SetTextSize(10);
    StaticText13->SetText("Pushing the keys will change the selected movie settings during a capture.");
}

void sizekeyWin::FillEditor(const ActionClass& rec, ActionWin& editor) {
    editor.EditField2->SetText(Str(rec.value[1]));
    editor.EditField3->SetText(Str(rec.value[2]));
    // A camera type outside the popup's rows (only a damaged preferences file gives one) leaves
    // no row chosen.
    const int camera = ToInteger(rec.value[3]);
    // With a popup of three rows, a stored 5 or -2 selects nothing; ReadEditor then stores
    // whatever index the popup reports in its place.
    editor.PopupMenu1->SetListIndex(camera >= 0 && camera < editor.PopupMenu1->ListCount() ? camera : -1);
    for (int n = 1; n <= 8; ++n) {
        // Record flags use indices 1 to 8 while the switch array starts at 0, so isActive[1]
        // drives CheckBox4[0].
        editor.CheckBox4[n - 1]->SetValue(rec.isActive[static_cast<std::size_t>(n)]);
    }
    editor.CheckBox1->SetValue(rec.tbool[1]);
    editor.CheckBox2->SetValue(rec.tbool[2]);
    editor.CheckBox3->SetValue(rec.tbool[3]);
    editor.CheckBox5->SetValue(rec.tbool[4]);
    editor.PosX = rec.posX;
    editor.PosY = rec.posY;
    editor.cursorSelection = rec.stringValue[2];
}

void sizekeyWin::ReadEditor(ActionWin& editor, ActionClass& rec) {
    rec.value[1] = Val(editor.EditField2->Text());
    rec.value[2] = Val(editor.EditField3->Text());
    rec.value[3] = editor.PopupMenu1->ListIndex();
    for (int n = 1; n <= 8; ++n) {
        rec.isActive[static_cast<std::size_t>(n)] = editor.CheckBox4[n - 1]->Value();
    }
    rec.tbool[1] = editor.CheckBox1->Value();
    rec.tbool[2] = editor.CheckBox2->Value();
    rec.tbool[3] = editor.CheckBox3->Value();
    rec.tbool[4] = editor.CheckBox5->Value();
    rec.posX = editor.PosX;
    rec.posY = editor.PosY;
    rec.stringValue[2] = editor.cursorSelection;
}

void sizekeyWin::PushButton1_Action(PushButton& button) {
    // Held across the editor's modal loop; the program never replaces a record.
    const auto held = Quorvane_Module::KeyActions.at(static_cast<std::size_t>(button.Index() + 1));
    ActionClass& rec = Need(held);
    auto editor = ActionWin::Instance();
    FillEditor(rec, *editor);
    editor->ShowModal();
    // A fresh editor starts with btnreturn false and OK sets it, so leaving the editor any other
    // way writes nothing back to the record.
    if (editor->btnreturn) {
        ReadEditor(*editor, rec);
    }
    // Every edit starts from a fresh editor.
    editor->Close();
}

void sizekeyWin::PushButton2_Action() {
    Close();
}
