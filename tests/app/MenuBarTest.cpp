// The menu bar as the running program shows it in the main window, and its enabling.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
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

// Starts the program and gives the main window's height field the keyboard focus; the menu bar.
QMenuBar* MenuBarWithSizeFieldFocused() {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    main->EditField3->SetFocus();
    WaitFor([&] { return main->EditField3->HasFocus(); });
    return MainMenuBar();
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
    QMenuBar* bar = MenuBarWithSizeFieldFocused();
    ASSERT_TRUE(bar);
    auto d = Describe(bar, true);
    EXPECT_EQ(d[2], "Edit: Trim|Ctrl+T, Select All|Ctrl+A,");
}

// The Edit menu follows the focused text field: Cut, Copy and Clear with a selection, Paste with
// text on the clipboard; the menu's items do to the field what its shortcuts do.
TEST(MenuBar, EditMenuFollowsTheFocusedTextField) {
    QMenuBar* bar = MenuBarWithSizeFieldFocused();
    ASSERT_TRUE(bar);
    auto main = Main::Instance();
    struct Case {
        const char* text;
        int selStart, selLength;
        const char* clipboard;
        const char* editMenu;
    } cases[] = {
        {"600", 1, 0, "", "Edit: Trim|Ctrl+T, Select All|Ctrl+A,"},
        {"600", 0, 2, "", "Edit: Cut|Ctrl+X, Copy|Ctrl+C, Clear, Trim|Ctrl+T, Select All|Ctrl+A,"},
        {"600", 3, 0, "7", "Edit: Paste|Ctrl+V, Trim|Ctrl+T, Select All|Ctrl+A,"},
        {"600", 0, 3, "7",
         "Edit: Cut|Ctrl+X, Copy|Ctrl+C, Paste|Ctrl+V, Clear, Trim|Ctrl+T, Select All|Ctrl+A,"},
    };
    for (const auto& c : cases) {
        QApplication::clipboard()->setText(c.clipboard);
        main->EditField3->SetText(c.text);
        main->EditField3->SetSelection(c.selStart, c.selLength);
        EXPECT_EQ(Describe(bar, true)[2], c.editMenu) << c.selLength << " '" << c.clipboard << "'";
    }

    auto trigger = [&](const QString& text) {
        for (QAction* top : bar->actions()) {
            if (top->menu() && top->text() == "Edit") {
                emit top->menu()->aboutToShow();
                for (QAction* a : top->menu()->actions()) {
                    if (a->text().section('\t', 0, 0) == text) {
                        ASSERT_TRUE(a->isEnabled()) << text.toStdString();
                        a->trigger();
                        QApplication::processEvents();
                        return;
                    }
                }
            }
        }
        FAIL() << "no item " << text.toStdString();
    };
    QApplication::clipboard()->setText("");
    main->EditField3->SetText("1234");
    main->EditField3->SetSelection(1, 2);
    trigger("Cut");
    EXPECT_EQ(main->EditField3->Text(), "14");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "23");
    trigger("Paste");
    EXPECT_EQ(main->EditField3->Text(), "1234");
    main->EditField3->SetSelection(0, 1);
    trigger("Copy");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1");
    trigger("Clear");
    EXPECT_EQ(main->EditField3->Text(), "234");
}
