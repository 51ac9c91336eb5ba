// "Stop/Start Keys..." and "Action Keys...": the key set-up windows, modally, in front.

#include "app/Quorvane_Module.h"
#include "keys/SetKey.h"
#include "keys/sizekeyWin.h"
#include "recording/Main.h"

void Main::PushButton3_Action() {
    Quorvane_Module::Activate();
    SetKey::Instance()->ShowModal();
}

void Main::PushButton4_Action() {
    Quorvane_Module::Activate();
    sizekeyWin::Instance()->ShowModal();
}
