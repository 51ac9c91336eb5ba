/*
 * Handles the application's start, activation, menu enabling, display loss and close, and runs its
 * menu commands. Start-up fills the KeyActions slots, sets key and cursor defaults, clears the
 * scratch folder and reads the preferences with the monitor and main windows hidden. It then shows
 * the main window and sets doneopening. Activation waits for doneopening, and both activation and
 * menu enabling stop once quitting has begun. Record and End Record both push the main window's
 * PushButton1, whose caption decides which of the two menu items is enabled.
 */
#include "app/App.h"

#include "app/FileGlobals.h"
#include "app/MenuItems.h"
#include "app/Quorvane_Module.h"
#include "app/aboutwin2.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"

using namespace platform;

namespace {
// The product's web site, and the maker's brand and help sites.
const std::string kProductSite = "https://tillowen.example.org/";
const std::string kBrandSite = "https://tillowen.example.org";
const std::string kHelpSite = "https://tillowen.example.org";
} // namespace

// The cast is not checked: it holds only while the running Application object is an app.
app& App() {
    return static_cast<app&>(Need(TheApplication()));
}

void app::Event_Open() {
    Need(OnlineOtherexcitingproducts()).SetVisible(false);
    Need(sep1()).SetVisible(false);
    myKeyEvents = std::make_shared<KeyEvents>();
    myKeyEvents->Listen();
    // The same folder is deleted again in Event_Close, so a run starts and ends without scratch
    // files.
    Quorvane_Module::DeleteFolder(Quorvane_Module::ScratchFolder());
    Quorvane_Module::KeyCommand = true;
    Quorvane_Module::KeyOption = true;
    Quorvane_Module::SelectedCursor = "Default";
    // Every slot is filled before LoadPref, because reading the preferences dereferences
    // KeyActions[1] to KeyActions[12] through Need.
    for (auto& record : Quorvane_Module::KeyActions) {
        record = std::make_shared<ActionClass>();
    }
    // Set before the preferences are read, so a file that names no save folder still leaves one.
    Quorvane_Module::SaveFolder = SpecialFolder::Desktop();
    monitorWin::Instance()->Hide();
    Main::Instance()->Hide();
    // A damaged preferences file must not keep the main window from showing: what was read stays.
    Dispatch([] { Quorvane_Module::LoadPref(); });
    // The preferences may have left no folder here, for instance from the empty path written when
    // the real one was longer than 255 bytes.
    if (!Quorvane_Module::SaveFolder) {
        Quorvane_Module::SaveFolder = SpecialFolder::Desktop();
    }
    Need(OnlineOnlineHelp()).SetVisible(false);
    // Shown only after the preferences have placed and filled it.
    Main::Instance()->Show();
    // Set last, so Event_Activate ignores any activation that comes during start-up.
    doneopening = true;
}

app::RenderSettings app::CaptureSettings() const {
    const auto main = Main::Instance();
    return {main->Compression, main->FPS};
}

void app::Event_DisplayLost() {
    // The main window as it is: one made anew would talk to the display that has gone.
    for (int i = 0; i < WindowCount(); ++i) {
        // Every open window that is a Main is told, not only Main::Instance().
        if (auto main = std::dynamic_pointer_cast<Main>(WindowAt(i))) {
            main->SaveRecordingWithoutDisplay();
        }
    }
}

void app::Event_Activate() {
    if (FileGlobals::quiting || !doneopening) {
        return;
    }
    auto main = Main::Instance();
    // A hidden main window comes back on activation only once per setting of hideGlobalFloating,
    // and never during a recording.
    if (!main->Visible() && !main->isRecording && hideGlobalFloating) {
        hideGlobalFloating = false;
        main->SetVisible(true);
    }
    Quorvane_Module::ShowMovieWindows();
    // A caption other than "Record" is the state in which End Record is the enabled menu item, and
    // activation then makes the same push that End Record makes.
    if (main->PushButton1->Caption() != "Record") {
        main->PushButton1->Push();
    }
}

void app::Event_EnableMenuItems() {
    if (FileGlobals::quiting) {
        return;
    }
    Need(AppleAboutBrasquil()).SetEnabled(true);
    Need(FileOpenMovie()).SetEnabled(true);
    auto main = Main::Instance();
    if (main->PushButton1->Caption() == "Record") {
        Need(FileRecord()).SetEnabled(true);
    } else {
        Need(FileStopRecording()).SetEnabled(true);
    }
    Need(WindowMonitor()).SetEnabled(true);
    Need(WindowMonitor()).SetChecked(monitorWin::Instance()->Visible());
    Need(OnlineCheckforUpdate()).SetEnabled(true);
    Need(OnlineOtherexcitingproducts()).SetEnabled(true);
}

void app::Event_Close() {
    Quorvane_Module::DeleteFolder(Quorvane_Module::ScratchFolder());
}

bool app::Event_UnhandledException(const RuntimeException&) {
    return true;
}

bool app::_AppleAboutBrasquil_Action() {
    aboutwin2::Instance()->Show();
    return false;
}

bool app::_FileRecord_Action() {
    Main::Instance()->PushButton1->Push();
    return false;
}

bool app::_FileStopRecording_Action() {
    Main::Instance()->PushButton1->Push();
    return false;
}

bool app::_WindowMonitor_Action() {
    auto mon = monitorWin::Instance();
    // The toggle comes first, so Show is called only when the monitor has just been made visible.
    mon->SetVisible(!mon->Visible());
    if (mon->Visible()) {
        mon->Show();
    }
    return false;
}

bool app::_FileQuit_Action() {
    // A preferences file that cannot be written must not keep the program from quitting.
    Dispatch([] { Quorvane_Module::SavePref(); });
    // Set before Quit, so activation and menu enabling calls made while quitting return at once.
    FileGlobals::quiting = true;
    Quit(0);
    return false;
}

bool app::_OnlineCheckforUpdate_Action() {
    ShowURL(kProductSite);
    return false;
}

bool app::_OnlineOtherexcitingproducts_Action() {
    ShowURL(kBrandSite + "/products.asp");
    return false;
}

bool app::_WindowBringAlltoFront_Action() {
    SetFrontmostMBS(true);
    return false;
}

bool app::_OnlineOnlineHelp_Action() {
    ShowURL(kHelpSite + "/help/quorvane.html");
    return false;
}
