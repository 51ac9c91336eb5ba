#pragma once
// The start/stop key window: which modifier keys (Command, Option, Control, Shift) make up the
// combination that starts and stops a recording from any application. It shows the program-wide
// flags as they are when it opens; OK stores the boxes into them, Cancel leaves them alone, and
// either closes the window, so every opening starts afresh. Runs on the event loop.

#include <memory>

#include "app/WindowClass.h"

class SetKey : public WindowClass {
public:
    // The open window, or a new one (made with its controls, showing the current flags).
    static std::shared_ptr<SetKey> Instance();

    std::shared_ptr<platform::GroupBox> GroupBox1;
    std::shared_ptr<platform::CheckBox> CheckBox1, CheckBox2, CheckBox3, CheckBox4;
    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2;

    void CheckBox1_Open();
    void CheckBox2_Open();
    void CheckBox3_Open();
    void CheckBox4_Open();
    void PushButton1_Action(); // OK
    void PushButton2_Action(); // Cancel

protected:
    void Layout() override;
    void CreateControls() override;
};
