// The menu bar as the running program shows it in the main window, and its enabling.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "TestApp.h"
#include "app/App.h"
#include "recording/Main.h"
#include "tests/support/WaitFor.h"

namespace {

using testsupport::WaitFor;

QMenuBar* MainMenuBar() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().startsWith("Tillowen")) {
            if (auto* bar = w->findChild<QMenuBar*>()) {
                return bar;
            }
        }
    }
    return nullptr;
}

// "Title: item|shortcut, item, -, ..." for the visible items of each menu, after enabling.
std::vector<std::string> Describe(QMenuBar* bar, bool enabledOnly = false) {
    std::vector<std::string> out;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) {
            continue;
        }
        emit menu->aboutToShow();
        std::string line = top->text().toStdString() + ":";
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || (enabledOnly && (!a->isEnabled() || a->isSeparator()))) {
                continue;
            }
            std::string t = a->isSeparator() ? "-" : a->text().toStdString();
            auto tab = t.find('\t');
            if (tab != std::string::npos) {
                t = t.substr(0, tab) + "|" + t.substr(tab + 1);
            }
            line += " " + t + ",";
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

TEST(MenuBar, ShowsEveryItemWithItsShortcut) {
    testapp::StartProgram();
    QApplication::processEvents();
    QMenuBar* bar = MainMenuBar();
    ASSERT_TRUE(bar);
    std::vector<std::string> expected = {
        "Tillowen: About Tillowen..., -,",
        "File: Record|Ctrl+R, End Record|Ctrl+., -, Open Movie...|Ctrl+O, -, Close|Ctrl+W, -, Save|Ctrl+S, "
        "Save As...|Ctrl+Shift+S, -, Export...|Ctrl+E, -, Delete|Ctrl+D, -, Quit|Ctrl+Q,",
        "Edit: Undo|Ctrl+Z, -, Cut|Ctrl+X, Copy|Ctrl+C, Paste|Ctrl+V, Clear, -, Trim|Ctrl+T, -, Select "
        "All|Ctrl+A, "
        "-, Change Segment Speed...,",
        "View: Half|Ctrl+1, Normal|Ctrl+2, Double|Ctrl+3, -, Full Screen|Ctrl+F,",
        "Window: Bring All to Front, -, Minimize Window|Ctrl+M, -, Capture Monitor|Ctrl+0,",
        // Online Help, the separator and Other Products stay hidden.
        "Online: Check for Update,",
    };
    EXPECT_EQ(Describe(bar), expected);
}

TEST(MenuBar, OnlyTheApplicationsItemsAreEnabledWithTheMainWindowAlone) {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    // Take the focus out of the text fields, which offer Select All.
    main->PushButton1->SetFocus();
    QApplication::processEvents();
    QMenuBar* bar = MainMenuBar();
    ASSERT_TRUE(bar);
    std::vector<std::string> expected = {
        "Tillowen: About Tillowen...,",
        "File: Record|Ctrl+R, Open Movie...|Ctrl+O, Quit|Ctrl+Q,",
        "Edit: Trim|Ctrl+T,",
        "View: Half|Ctrl+1, Normal|Ctrl+2, Double|Ctrl+3, Full Screen|Ctrl+F,",
        "Window: Bring All to Front, Minimize Window|Ctrl+M, Capture Monitor|Ctrl+0,",
        "Online: Check for Update,",
    };
    EXPECT_EQ(Describe(bar, true), expected);
}

TEST(MenuBar, FocusedSizeFieldOffersSelectAll) {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    main->EditField3->SetFocus();
    WaitFor([&] { return main->EditField3->HasFocus(); });
    QMenuBar* bar = MainMenuBar();
    ASSERT_TRUE(bar);
    auto d = Describe(bar, true);
    EXPECT_EQ(d[2], "Edit: Trim|Ctrl+T, Select All|Ctrl+A,");
}
