/*
 * Edits the four program-wide flags Quorvane_Module::KeyCommand, KeyOption, KeyControl and
 * KeyShift through a modal dialog of four check boxes. Each box's Open handler loads its flag when
 * the window opens, so the boxes show the flags as they are at that moment. OK copies all four
 * boxes back and closes; Cancel only closes. The dialog has no close box, so one of the two
 * buttons ends it.
 */
#include "keys/SetKey.h"

#include "app/Quorvane_Module.h"

using namespace platform;

std::shared_ptr<SetKey> SetKey::Instance() {
    return ImplicitInstance<SetKey>();
}

void SetKey::Layout() {
    WindowDesign d;
    d.Title = "Start/Stop Capture";
    d.Width = 212;
    d.Height = 240;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = false;
    d.MinimizeBox = false;
    d.ZoomBox = false;
    d.Resizable = false;
    d.Visible = true;
    ApplyDesign(d);
}

void SetKey::CreateControls() {
    GroupBox1 = AddControl<GroupBox>("GroupBox1");
    GroupBox1->SetBounds(20, 14, 172, 179);
    GroupBox1->SetCaption("Key Combo");

    // Made in the order the Tab key goes through them.
    const std::string tag = "Check to include this key in the key combo to activate capture";
    struct Box {
        // A reference to the member pointer, so assigning through it in the loop fills CheckBox1
        // to CheckBox4 themselves, even though each Box is reached as const.
        std::shared_ptr<CheckBox>& box;
        const char* name;
        const char* caption;
        int top;
        void (SetKey::*open)();
    };
    // Each box is named after the key the poll reads for its flag on this keyboard: the Command
    // flag is the Ctrl key, Option is Alt and Control is Super.
    for (const Box& b : {Box{CheckBox1, "CheckBox1", "Ctrl", 39, &SetKey::CheckBox1_Open},
                         Box{CheckBox2, "CheckBox2", "Alt", 67, &SetKey::CheckBox2_Open},
                         Box{CheckBox3, "CheckBox3", "Super", 96, &SetKey::CheckBox3_Open},
                         Box{CheckBox4, "CheckBox4", "Shift", 122, &SetKey::CheckBox4_Open}}) {
        b.box = AddControl<CheckBox>(b.name);
        b.box->SetBounds(38, b.top, 98, 20);
        b.box->SetCaption(b.caption);
        b.box->SetHelpTag(tag);
        // The member-function pointer is copied into the handler because the Box list is a
        // temporary that is gone once the loop ends.
        b.box->Open = [this, open = b.open] { (this->*open)(); };
    }

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(136, 207, 69, 20);
    PushButton1->SetCaption("OK");
    PushButton1->SetDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(57, 207, 69, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->SetCancel(true);
    PushButton2->Action = [this] { PushButton2_Action(); };

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(31, 154, 150, 31);
    StaticText1->SetMultiline(true);
    StaticText1->SetTextFont("Geneva");
    StaticText1->SetTextSize(10);
    StaticText1->SetText("Hold keys until a clicking sound to Start/Stop Capture.");
}

void SetKey::CheckBox1_Open() {
    CheckBox1->SetValue(Quorvane_Module::KeyCommand);
}

void SetKey::CheckBox2_Open() {
    CheckBox2->SetValue(Quorvane_Module::KeyOption);
}

void SetKey::CheckBox3_Open() {
    CheckBox3->SetValue(Quorvane_Module::KeyControl);
}

void SetKey::CheckBox4_Open() {
    CheckBox4->SetValue(Quorvane_Module::KeyShift);
}

void SetKey::PushButton1_Action() {
    // All four flags are written together, so a combination takes effect only on OK; a box the
    // user never touched writes back the value it was opened with.
    Quorvane_Module::KeyCommand = CheckBox1->Value();
    Quorvane_Module::KeyOption = CheckBox2->Value();
    Quorvane_Module::KeyControl = CheckBox3->Value();
    Quorvane_Module::KeyShift = CheckBox4->Value();
    Close();
}

void SetKey::PushButton2_Action() {
    Close();
}
