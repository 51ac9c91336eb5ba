/*
 * Gives one accessor per named menu item, each passing its name string to Lookup in the running
 * application's menu bar. The strings must match the names given in Menu.cpp, or the lookup finds
 * nothing. Callers in App.cpp wrap each result in Need before enabling, checking or hiding the
 * item.
 */
#include "app/MenuItems.h"

namespace {
// Returns null when there is no application yet or it has no menu bar, for example before the menu
// bar is attached.
platform::MenuItemPtr Lookup(const char* name) {
    platform::Application* app = platform::TheApplication();
    if (!app || !app->MenuBar) {
        return nullptr;
    }
    return app->MenuBar->Lookup(name);
}
} // namespace

platform::MenuItemPtr AppleAboutBrasquil() {
    return Lookup("AppleAboutBrasquil");
}
platform::MenuItemPtr OnlineOtherexcitingproducts() {
    return Lookup("OnlineOtherexcitingproducts");
}
platform::MenuItemPtr sep1() {
    return Lookup("sep1");
}
platform::MenuItemPtr OnlineCheckforUpdate() {
    return Lookup("OnlineCheckforUpdate");
}
platform::MenuItemPtr OnlineOnlineHelp() {
    return Lookup("OnlineOnlineHelp");
}
platform::MenuItemPtr WindowMonitor() {
    return Lookup("WindowMonitor");
}
platform::MenuItemPtr EditChangeSpeed() {
    return Lookup("EditChangeSpeed");
}
platform::MenuItemPtr EditSelectAll() {
    return Lookup("EditSelectAll");
}
platform::MenuItemPtr EditClear() {
    return Lookup("EditClear");
}
platform::MenuItemPtr EditPaste() {
    return Lookup("EditPaste");
}
platform::MenuItemPtr EditCopy() {
    return Lookup("EditCopy");
}
platform::MenuItemPtr EditCut() {
    return Lookup("EditCut");
}
platform::MenuItemPtr EditUndo() {
    return Lookup("EditUndo");
}
platform::MenuItemPtr FileQuit() {
    return Lookup("FileQuit");
}
platform::MenuItemPtr FileDelete() {
    return Lookup("FileDelete");
}
platform::MenuItemPtr FileExport() {
    return Lookup("FileExport");
}
platform::MenuItemPtr FileSaveAs() {
    return Lookup("FileSaveAs");
}
platform::MenuItemPtr FileSave() {
    return Lookup("FileSave");
}
platform::MenuItemPtr FileClose() {
    return Lookup("FileClose");
}
platform::MenuItemPtr FileOpenMovie() {
    return Lookup("FileOpenMovie");
}
platform::MenuItemPtr FileStopRecording() {
    return Lookup("FileStopRecording");
}
platform::MenuItemPtr FileRecord() {
    return Lookup("FileRecord");
}
