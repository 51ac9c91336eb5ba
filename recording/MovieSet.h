#pragma once
// The capture settings dialog: compressor, quality, frame rate and the size the movie is fitted
// into. Its opener ("Options..." in the main window) fills it, shows it modally, reads it back when
// OK was pressed and closes it, so every opening starts from the design values.

#include "app/WindowClass.h"
#include "app/rEditField.h"

class MovieSet : public WindowClass {
public:
    // The open window, or a new one.
    static std::shared_ptr<MovieSet> Instance();

    // True once OK was pressed.
    bool btnreturned = false;

    std::shared_ptr<platform::StaticText> StaticText2, StaticText8, QualityText, StaticText9, StaticText3,
        StaticText4;
    std::shared_ptr<platform::PopupMenu> PopupMenu1;
    std::shared_ptr<platform::Slider> Slider1;
    std::shared_ptr<rEditField> EditField1, EditField2, EditField3;
    std::shared_ptr<platform::CheckBox> CheckBox1;
    std::shared_ptr<platform::Separator> Separator1;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2;

    void PushButton1_Action();
    void PushButton2_Action();
    void PopupMenu1_Open();
    void Slider1_ValueChanged();
    void CheckBox1_Action();
    bool Event_MouseDown(int x, int y) override;

protected:
    void Layout() override;
    void CreateControls() override;
};
