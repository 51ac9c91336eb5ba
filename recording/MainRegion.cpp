// "Set Region...": the region window, modally, from the main window's rectangle and back.

#include "platform/ProcessManager.h"
#include "recording/Main.h"
#include "recording/screenWin.h"

using namespace platform;

void Main::PushButton2_Action() {
    psn = std::make_shared<MemoryBlock>(8);
    GetFrontProcess(*psn);
    auto region = screenWin::Instance();
    // The region window works with the rectangle grown by its 3-pixel frame.
    region->oX = posX - 3;
    region->oY = posY - 3;
    region->oW = ToInteger(Val(EditField2->Text()) + 6);
    region->oH = ToInteger(Val(EditField3->Text()) + 6);
    region->cursorVis = CheckBox5->Value();
    region->donthide = false;
    region->load();
    region->ShowModal();
    if (region->btnreturn) {
        posX = region->Canvas1->Left() + 3;
        posY = region->Canvas1->Top() + 3;
        EditField2->SetText(Str(region->Canvas1->Width() - 6));
        EditField3->SetText(Str(region->Canvas1->Height() - 6));
    }
    region->doClose();
}
