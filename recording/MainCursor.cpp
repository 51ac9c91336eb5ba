// The main window's cursor "Select...": the cursor list, shown without waiting; it closes itself.
#include "app/Quorvane_Module.h"
#include "cursors/cursorlist.h"
#include "recording/Main.h"

void Main::PushButton6_Action() {
    Quorvane_Module::Activate();
    cursorlist::Instance()->Show();
}
