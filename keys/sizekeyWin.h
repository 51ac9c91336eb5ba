#pragma once
// The function-key window: F1 to F12, each with a "Set Action..." button that edits the key's
// action record (Quorvane_Module::KeyActions[k] for Fk) through the action editor, writing the
// editor's values back only when the editor was left with OK. It keeps no copy of the records;
// "Done" or the close box closes it. Runs on the event loop; the editor nests its modal loop above.

#include <memory>

#include "app/WindowClass.h"

class ActionClass;
class ActionWin;

class sizekeyWin : public WindowClass {
public:
    // The open window, or a new one.
    static std::shared_ptr<sizekeyWin> Instance();

    // The labels "F1:" to "F12:" (StaticText1 to StaticText12 are StaticTexts[0] to [11]).
    std::shared_ptr<platform::StaticText> StaticTexts[12];
    std::shared_ptr<platform::StaticText> StaticText13;
    // The "Set Action..." buttons; element i belongs to F(i + 1).
    std::shared_ptr<platform::PushButton> PushButton1[12];
    std::shared_ptr<platform::PushButton> PushButton2;
    std::shared_ptr<platform::Separator> Separator1;

    // The edit cycle of the pressed element's record.
    void PushButton1_Action(platform::PushButton& button);
    void PushButton2_Action(); // "Done"

    // The record's fields into a fresh editor, and the editor's values back into the record.
    static void FillEditor(const ActionClass& rec, ActionWin& editor);
    static void ReadEditor(ActionWin& editor, ActionClass& rec);

protected:
    void Layout() override;
    void CreateControls() override;
};
