/*
 * Start-up and shut-down for the program. initialize resets shared state before the runtime runs,
 * and _Startup runs inside runtime.Run. finalize releases resources, file types, the menu and the
 * shared settings after Run returns.
 */
#include "app/Startup.h"

#include "app/App.h"
#include "app/CaptureModule.h"
#include "app/FileTypes.h"
#include "app/Menu.h"
#include "app/Quorvane_Module.h"
#include "app/Resources.h"
#include "recording/Main.h"

using namespace platform;

void initialize() {
    Quorvane_Module::useCameraFrame = false;
    Quorvane_Module::KeyActions.fill(nullptr);
}

// File types come first and the application object is created before menu handlers are attached to
// it through App(). The default view is made last.
void _Startup() {
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    _MakeDefaultView();
}

void _InitFileTypes() {
    FileTypes::_Initialize();
}

void _NewAppInstance() {
    // The menu bar and icon are set before ownership moves to the runtime, while the pointer is
    // still in hand.
    auto a = std::make_unique<app>();
    a->MenuBar = Menu::Instance();
    if (auto icon = Resources::Tillowen_Icon()) {
        a->SetWindowIcon(*icon);
    }
    Runtime::SetApplication(std::move(a));
}

void _ApplicationAddMenuHandlers() {
    app& a = App();
    // Each handler captures the application by reference, so it stays valid only while the runtime
    // keeps that application.
    a.AddMenuHandler("AppleAboutBrasquil", [&a] { return a._AppleAboutBrasquil_Action(); });
    a.AddMenuHandler("FileRecord", [&a] { return a._FileRecord_Action(); });
    a.AddMenuHandler("FileStopRecording", [&a] { return a._FileStopRecording_Action(); });
    a.AddMenuHandler("FileOpenMovie", [&a] { return a._FileOpenMovie_Action(); });
    a.AddMenuHandler("WindowMonitor", [&a] { return a._WindowMonitor_Action(); });
    a.AddMenuHandler("FileQuit", [&a] { return a._FileQuit_Action(); });
    a.AddMenuHandler("OnlineCheckforUpdate", [&a] { return a._OnlineCheckforUpdate_Action(); });
    a.AddMenuHandler("OnlineOtherexcitingproducts", [&a] { return a._OnlineOtherexcitingproducts_Action(); });
    a.AddMenuHandler("WindowBringAlltoFront", [&a] { return a._WindowBringAlltoFront_Action(); });
    a.AddMenuHandler("OnlineOnlineHelp", [&a] { return a._OnlineOnlineHelp_Action(); });
}

void _MakeDefaultView() {
    // Called only for the instance it makes; the returned pointer is dropped.
    Main::Instance();
}

void finalize() {
    Resources::Release();
    FileTypes::_Release();
    Menu::Release();
    Quorvane_Module::SaveFolder.reset();
    Quorvane_Module::audioSettings.clear();
    Quorvane_Module::SelectedCursor.clear();
    // The action slots are emptied so the actions they held are freed before the program exits.
    Quorvane_Module::KeyActions.fill(nullptr);
    CaptureModule::CaptureSettings.clear();
}
