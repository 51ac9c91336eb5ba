/*
 * Declares one accessor for each menu item that application code reaches by name. Each name
 * matches an item built in Menu.cpp, so renaming an item there means changing its lookup string in
 * MenuItems.cpp too.
 */
#pragma once
// The menu items, each found by its name in the application's menu bar; nil when missing.

#include "platform/Framework.h"

platform::MenuItemPtr AppleAboutBrasquil();
platform::MenuItemPtr OnlineOtherexcitingproducts();
platform::MenuItemPtr sep1();
platform::MenuItemPtr OnlineCheckforUpdate();
platform::MenuItemPtr OnlineOnlineHelp();
platform::MenuItemPtr WindowMonitor();
platform::MenuItemPtr EditChangeSpeed();
platform::MenuItemPtr EditSelectAll();
platform::MenuItemPtr EditClear();
platform::MenuItemPtr EditPaste();
platform::MenuItemPtr EditCopy();
platform::MenuItemPtr EditCut();
platform::MenuItemPtr EditUndo();
platform::MenuItemPtr FileQuit();
platform::MenuItemPtr FileDelete();
platform::MenuItemPtr FileExport();
platform::MenuItemPtr FileSaveAs();
platform::MenuItemPtr FileSave();
platform::MenuItemPtr FileClose();
platform::MenuItemPtr FileOpenMovie();
platform::MenuItemPtr FileStopRecording();
platform::MenuItemPtr FileRecord();
