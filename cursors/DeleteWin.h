#pragma once
// The confirmation the cursor list shows before it deletes a cursor file. Its opener shows it
// modally, reads btnreturned and closes it, so every confirmation starts with the flag False.

#include <memory>

#include "app/WindowClass.h"

class DeleteWin : public WindowClass {
public:
    // The open confirmation, or a new one.
    static std::shared_ptr<DeleteWin> Instance();

    // True once "Delete" was pressed.
    bool btnreturned = false;

    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::Canvas> Canvas1;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2;

    void Canvas1_Paint(platform::Graphics& g);
    void PushButton1_Action(); // "Delete"
    void PushButton2_Action(); // "Cancel"

protected:
    void Layout() override;
    void CreateControls() override;
};
