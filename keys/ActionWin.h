#pragma once
// The action editor: one function key's action, as eight rows (width, height, date/time stamp,
// full screen, camera type with re-centring, position, cursor visibility, cursor file), each with
// a switch at its left that makes the row part of the action. Its opener fills the controls and
// the three properties from an action record, shows it modally, reads it back when btnreturn is
// set and closes it; the editor itself never touches a record. Runs on the event loop; the region
// window and the cursor list run as modal loops above it.

#include <memory>
#include <string>

#include "app/WindowClass.h"
#include "app/rEditField.h"

class ActionWin : public WindowClass {
public:
    // The open editor, or a fresh one with its design values.
    static std::shared_ptr<ActionWin> Instance();

    // Set by OK; a fresh editor has it false.
    bool btnreturn = false;
    // Left and top edge, in screen pixels, of the capture region of the Position row.
    int PosX = 0;
    int PosY = 0;
    // File name (with extension) of the cursor file of the Cursor row.
    std::string cursorSelection;

    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3, StaticText4, StaticText5,
        StaticText6;
    std::shared_ptr<platform::VerticalSeparator> Separator1;
    std::shared_ptr<platform::Separator> Separator2, Separator3, Separator4, Separator5, Separator6,
        Separator7, Separator8, Separator9, Separator10;
    // The row switches, elements 0 to 7 (CheckBox4(i) is CheckBox4[i]).
    std::shared_ptr<platform::CheckBox> CheckBox4[8];
    std::shared_ptr<rEditField> EditField2, EditField3;
    std::shared_ptr<platform::CheckBox> CheckBox1, CheckBox2, CheckBox3, CheckBox5;
    std::shared_ptr<platform::PopupMenu> PopupMenu1;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2, PushButton3, PushButton6;

    void PushButton3_Action(); // "Set Position"
    void PushButton1_Action(); // "OK"
    void PushButton2_Action(); // "Cancel"
    void PushButton6_Action(); // "Select..." (cursor)

protected:
    void Layout() override;
    void CreateControls() override;
};
