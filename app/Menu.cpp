/*
 * Builds the menu bar in code as one shared MenuItem tree. The constructor runs the five builders
 * in turn. Each builder appends a top-level menu through AddMenu, then its items through AddItem,
 * which finds the menu by name, so a menu must exist before its items. The item names set here are
 * the strings that MenuItems.cpp looks up, and items made with autoEnable false are left for
 * app::Event_EnableMenuItems to enable.
 */
#include "app/Menu.h"

using platform::MenuItem;
using platform::MenuItemKind;

namespace {
std::shared_ptr<Menu> g_menu;
}

std::shared_ptr<Menu> Menu::Instance() {
    // Made on the first call; after Release the next call makes a fresh bar.
    if (!g_menu) {
        g_menu = std::make_shared<Menu>();
    }
    return g_menu;
}

void Menu::Release() {
    g_menu.reset();
}

// Menus are appended, so this call order is the order of the menus in the bar.
Menu::Menu() {
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

void Menu::AddMenu(const std::string& name, const std::string& title) {
    auto m = std::make_shared<MenuItem>(name);
    m->SetAutoEnable(false);
    m->SetText(title);
    m->SetKeyboardShortcut("");
    Append(m);
}

void Menu::AddItem(const std::string& menu, const std::string& name, const std::string& text,
                   const std::string& shortcut, bool autoEnable, MenuItemKind kind) {
    auto item = std::make_shared<MenuItem>(name, kind);
    item->SetAutoEnable(autoEnable);
    item->SetText(text);
    // A separator takes no keyboard shortcut, even when one is passed.
    if (!item->IsSeparator()) {
        item->SetKeyboardShortcut(shortcut);
    }
    // The named menu must already have been added by AddMenu.
    platform::Need(Child(menu)).Append(item);
}

void Menu::Untitled1() {
    const std::string m = "UntitledMenu11";
    AddMenu(m, "File");
    AddItem(m, "FileRecord", "Record", "Cmd+R", false);
    AddItem(m, "FileStopRecording", "End Record", "Cmd+.", false);
    AddItem(m, "UntitledMenu17", "-", "", false);
    AddItem(m, "FileOpenMovie", "Open Movie...", "Cmd+O", false);
    AddItem(m, "UntitledMenu16", "-", "", false);
    AddItem(m, "FileClose", "Close", "Cmd+W", false);
    AddItem(m, "UntitledMenu15", "-", "", false);
    AddItem(m, "FileSave", "Save", "Cmd+S", false);
    AddItem(m, "FileSaveAs", "Save As...", "Cmd+Shift+S", false);
    AddItem(m, "UntitledMenu14", "-", "", false);
    AddItem(m, "FileExport", "Export...", "Cmd+E", false);
    AddItem(m, "UntitledMenu13", "-", "", false);
    AddItem(m, "FileDelete", "Delete", "Cmd+D", false);
    AddItem(m, "UntitledMenu12", "-", "", false);
    // The only File item left to auto-enable; it is also given the framework's Quit kind.
    AddItem(m, "FileQuit", "Quit", "Cmd+Q", true, MenuItemKind::Quit);
}

void Menu::Untitled2() {
    const std::string m = "UntitledMenu6";
    AddMenu(m, "Edit");
    AddItem(m, "EditUndo", "Undo", "Cmd+Z", false);
    AddItem(m, "UntitledMenu10", "-", "", false);
    AddItem(m, "EditCut", "Cut", "Cmd+X", false);
    AddItem(m, "EditCopy", "Copy", "Cmd+C", false);
    AddItem(m, "EditPaste", "Paste", "Cmd+V", false);
    AddItem(m, "EditClear", "Clear", "", false);
    AddItem(m, "UntitledMenu9", "-", "", false);
    // EditTrim is the only auto-enabled Edit item.
    AddItem(m, "EditTrim", "Trim", "Cmd+T", true);
    AddItem(m, "UntitledMenu8", "-", "", false);
    AddItem(m, "EditSelectAll", "Select All", "Cmd+A", false);
    AddItem(m, "UntitledMenu7", "-", "", false);
    AddItem(m, "EditChangeSpeed", "Change Segment Speed...", "", false);
}

void Menu::Untitled3() {
    const std::string m = "ViewMenu";
    AddMenu(m, "View");
    AddItem(m, "ViewHalf", "Half", "Cmd+1", true);
    AddItem(m, "ViewNormal", "Normal", "Cmd+2", true);
    AddItem(m, "ViewDouble", "Double", "Cmd+3", true);
    AddItem(m, "UntitledMenu5", "-", "", true);
    AddItem(m, "ViewFullScreen", "Full Screen", "Cmd+F", true);
}

void Menu::Untitled4() {
    const std::string m = "UntitledMenu0";
    AddMenu(m, "Window");
    AddItem(m, "WindowBringAlltoFront", "Bring All to Front", "", true);
    AddItem(m, "UntitledMenu2", "-", "", true);
    AddItem(m, "WindowMinimize", "Minimize Window", "Cmd+M", true);
    AddItem(m, "UntitledMenu1", "-", "", false);
    AddItem(m, "WindowMonitor", "Capture Monitor", "Cmd+0", false);
}

void Menu::Untitled5() {
    const std::string m = "HelpMenu";
    AddMenu(m, "Online");
    AddItem(m, "OnlineOnlineHelp", "Online Help", "", true);
    AddItem(m, "OnlineCheckforUpdate", "Check for Update", "", false);
    // Named so that App.cpp can find and hide this separator together with Other Products at
    // start.
    AddItem(m, "sep1", "-", "", false);
    AddItem(m, "OnlineOtherexcitingproducts", "Other Products", "", false);
    // These two belong to the application menu, which the framework shows under the program's
    // name.
    AddItem(m, "AppleAboutBrasquil", "About Tillowen...", "", false, MenuItemKind::ApplicationMenu);
    AddItem(m, "UntitledMenu19", "-", "", false, MenuItemKind::ApplicationMenu);
}
