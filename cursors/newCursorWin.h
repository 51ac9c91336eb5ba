#pragma once
// The cursor editor: an image and an optional mask (from picture files or the clipboard), a name,
// and the offset of the picture's top-left corner from the pointer, shown over a desktop backdrop
// with a red cross on the pointer. "Create" writes the cursor file into the cursor folder.
// The opener (the cursor list's "New...") shows it modally, reads btnreturn and closes it; the
// editor itself only hides. Everything runs on the event loop.

#include <memory>

#include "app/WindowClass.h"

class newCursorWin : public WindowClass {
public:
    // The open editor, or a new one.
    static std::shared_ptr<newCursorWin> Instance();

    // True once "Create" has written the cursor file.
    bool btnreturn = false;
    // The picture canvas (Canvas1 or Canvas2) that holds the keyboard focus; nil otherwise.
    platform::Canvas* CanvasFocus = nullptr;
    // The image and the mask, each a 32-bit copy at full size; either may be nil.
    platform::PicturePtr pic1, pic2;
    // The press in the preview that a drag is measured from, and the offset at that press.
    int LastX = 0, LastY = 0, StartX = 0, StartY = 0;

    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3, StaticText4, StaticText5;
    std::shared_ptr<platform::EditField> EditField1, EditField2, EditField3;
    std::shared_ptr<platform::ImageWell> ImageWell1, ImageWell2, ImageWell3;
    std::shared_ptr<platform::Canvas> Canvas1, Canvas2, Canvas3;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2, PushButton3, PushButton4;
    std::shared_ptr<platform::BevelButton> BevelButton1, BevelButton2;
    std::shared_ptr<platform::Separator> Separator1;

    bool Canvas3_MouseDown(int x, int y);
    void Canvas3_MouseDrag(int x, int y);
    void Canvas1_Paint(platform::Graphics& g);
    void Canvas2_Paint(platform::Graphics& g);
    void PushButton1_Action(); // "Mask..."
    void PushButton2_Action(); // "Image..."
    // "Create": writes the cursor file under the typed name (never over an existing one).
    void PushButton3_Action();
    void PushButton4_Action(); // "Cancel"
    void EditField3_TextChange();
    void EditField2_TextChange();
    void BevelButton1_Action(); // "Top left"
    void BevelButton2_Action(); // "Center"
    void AddMenuHandlers() override;
    void Event_EnableMenuItems() override;
    bool _EditCut_Action();
    bool _EditCopy_Action();
    bool _EditPaste_Action();
    bool _EditClear_Action();
    // Redraws the preview from the pictures and the offset fields.
    void UpdatePreview();

protected:
    void Layout() override;
    void CreateControls() override;

private:
    // Follows the keyboard focus into CanvasFocus.
    void TrackFocus();
    void LoadPicture(platform::PicturePtr& target, platform::Canvas& canvas);
    platform::PicturePtr* FocusedPicture();
};
