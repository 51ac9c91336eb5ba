#pragma once
// The segment speed dialog: asks for the percentage at which the selected stretch of a movie is
// to play (200 twice as fast, 50 half as fast). Its opener shows it modally, reads the field when
// OK was pressed and closes it, so every opening starts again from "200", selected.
//
// Threads: the event loop's thread.

#include "app/WindowClass.h"

class speedWin : public WindowClass {
public:
    // The open window, or a new one.
    static std::shared_ptr<speedWin> Instance();

    // True once OK was pressed; the close box and Cancel leave it false.
    bool btnreturned = false;

    std::shared_ptr<platform::StaticText> StaticText1, StaticText2;
    std::shared_ptr<platform::EditField> EditField1;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2;

    void EditField1_Open();
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void Layout() override;
    void CreateControls() override;
};
