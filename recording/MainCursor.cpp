// The main window's pointer picture: the cursor "Select..." (the cursor list, shown without
// waiting; it closes itself) and the picture kept when a recording starts.
#include "app/Quorvane_Module.h"
#include "cursors/cursorlist.h"
#include "recording/Main.h"

void Main::PushButton6_Action() {
    Quorvane_Module::Activate();
    auto list = cursorlist::Instance();
    // A list still open from before forgets the cursors whose files have gone since.
    list->DropGoneRows();
    list->Show();
}

void Main::TakePointerSnapshot() {
    pointerAtStart = {MousePic, Quorvane_Module::CursorOffsetX, Quorvane_Module::CursorOffsetY};
}
