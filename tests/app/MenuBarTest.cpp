// The menu bar as the running program shows it in the main window, and its enabling.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "TestApp.h"
#include "app/App.h"
#include "recording/Main.h"
#include "tests/support/WaitFor.h"

namespace {

using testsupport::WaitFor;

// The rows of the main window's menu bar.
QList<QMenuBar*> MainMenuRows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().startsWith("Tillowen")) {
            QList<QMenuBar*> rows;
            for (auto* row : w->findChildren<QMenuBar*>()) {
                if (row->isVisible()) {
                    rows.push_back(row);
                }
            }
            return rows;
        }
    }
    return {};
}

// The menu titles of the main window, row after row of its menu bar.
QList<QAction*> MainMenuTitles() {
    QList<QAction*> titles;
    for (auto* row : MainMenuRows()) {
        titles += row->actions();
    }
    return titles;
}

// "Title: item|shortcut, item, -, ..." for the visible items of each menu, after enabling.
std::vector<std::string> Describe(const QList<QAction*>& titles, bool enabledOnly = false) {
    std::vector<std::string> out;
    for (QAction* top : titles) {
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

// Starts the program and gives the main window's height field the keyboard focus; the menu titles.
QList<QAction*> MenuTitlesWithSizeFieldFocused() {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    main->EditField3->SetFocus();
    WaitFor([&] { return main->EditField3->HasFocus(); });
    return MainMenuTitles();
}

} // namespace

TEST(MenuBar, ShowsEveryItemWithItsShortcut) {
    testapp::StartProgram();
    QApplication::processEvents();
    const auto titles = MainMenuTitles();
    ASSERT_FALSE(titles.isEmpty());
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
    EXPECT_EQ(Describe(titles), expected);
}

TEST(MenuBar, OnlyTheApplicationsItemsAreEnabledWithTheMainWindowAlone) {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    // Take the focus out of the text fields, which offer Select All.
    main->PushButton1->SetFocus();
    QApplication::processEvents();
    const auto titles = MainMenuTitles();
    ASSERT_FALSE(titles.isEmpty());
    std::vector<std::string> expected = {
        "Tillowen: About Tillowen...,",
        "File: Record|Ctrl+R, Open Movie...|Ctrl+O, Quit|Ctrl+Q,",
        "Edit: Trim|Ctrl+T,",
        "View: Half|Ctrl+1, Normal|Ctrl+2, Double|Ctrl+3, Full Screen|Ctrl+F,",
        "Window: Bring All to Front, Minimize Window|Ctrl+M, Capture Monitor|Ctrl+0,",
        "Online: Check for Update,",
    };
    EXPECT_EQ(Describe(titles, true), expected);
}

TEST(MenuBar, FocusedSizeFieldOffersSelectAll) {
    const auto titles = MenuTitlesWithSizeFieldFocused();
    ASSERT_FALSE(titles.isEmpty());
    auto d = Describe(titles, true);
    EXPECT_EQ(d[2], "Edit: Trim|Ctrl+T, Select All|Ctrl+A,");
}

// The Edit menu follows the focused text field: Cut, Copy and Clear with a selection, Paste with
// text on the clipboard; the menu's items do to the field what its shortcuts do.
TEST(MenuBar, EditMenuFollowsTheFocusedTextField) {
    const auto titles = MenuTitlesWithSizeFieldFocused();
    ASSERT_FALSE(titles.isEmpty());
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
        EXPECT_EQ(Describe(titles, true)[2], c.editMenu) << c.selLength << " '" << c.clipboard << "'";
    }

    auto trigger = [&](const QString& text) {
        for (QAction* top : titles) {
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

// The main window is narrower than its menu titles: they wrap onto a second row, the window grows by
// the row so its content keeps its design size, and the arrow keys and the pointer go on from one
// row's open menu to the other row's as along one bar.
TEST(MenuBar, TitlesWrapOntoRowsThatWorkAsOneBar) {
    testapp::StartProgram();
    auto main = Main::Instance();
    WaitFor([&] { return QApplication::activeWindow() != nullptr; });
    const auto rows = MainMenuRows();
    ASSERT_EQ(rows.size(), 2);
    QWidget* top = rows[0]->window();
    EXPECT_EQ(top->width(), 246);
    EXPECT_EQ(main->Height(), main->Separator4->Top() + 29);
    EXPECT_EQ(top->height(), main->Height() + rows[0]->height() + rows[1]->height());
    EXPECT_EQ(rows[1]->y(), rows[0]->height());

    auto titled = [&](const QString& text) -> QAction* {
        for (QAction* a : MainMenuTitles()) {
            if (a->text() == text) {
                return a;
            }
        }
        ADD_FAILURE() << "no menu " << text.toStdString();
        return nullptr;
    };
    QAction* first = MainMenuTitles().front();
    QAction* lastOfFirstRow = rows[0]->actions().back();
    QAction* online = titled("Online");
    ASSERT_TRUE(online && lastOfFirstRow);
    ASSERT_TRUE(rows[1]->actions().contains(online));
    auto opens = [&](QAction* title) {
        return WaitFor([&] { return title->menu()->isVisible(); }) &&
               QApplication::activePopupWidget() == title->menu();
    };
    auto press = [&](QAction* open, Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(open->menu(), &e);
    };

    rows[0]->setActiveAction(lastOfFirstRow);
    ASSERT_TRUE(opens(lastOfFirstRow));
    press(lastOfFirstRow, Qt::Key_Right);
    EXPECT_TRUE(opens(online));
    EXPECT_FALSE(lastOfFirstRow->menu()->isVisible());
    press(online, Qt::Key_Left);
    EXPECT_TRUE(opens(lastOfFirstRow));
    press(lastOfFirstRow, Qt::Key_Right);
    ASSERT_TRUE(opens(online));
    press(online, Qt::Key_Right); // past the last title, round to the first
    EXPECT_TRUE(opens(first));

    // The pointer over a title of the other row opens its menu.
    const QPoint over = rows[1]->mapToGlobal(rows[1]->actionGeometry(online).center());
    QMouseEvent move(QEvent::MouseMove, first->menu()->mapFromGlobal(over), over, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(first->menu(), &move);
    EXPECT_TRUE(opens(online));
    online->menu()->hide();

    // A larger font takes taller rows, and more of them; the content keeps its size below them.
    auto rowsHeight = [] {
        int height = 0;
        for (auto* row : MainMenuRows()) {
            height += row->height();
        }
        return height;
    };
    const int before = rowsHeight();
    QFont larger = QApplication::font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    QApplication::setFont(larger);
    EXPECT_TRUE(WaitFor([&] { return MainMenuRows().size() > 2 && rowsHeight() > before; }));
    EXPECT_EQ(main->Height(), main->Separator4->Top() + 29);
    EXPECT_TRUE(WaitFor([&] { return top->height() == main->Height() + rowsHeight(); }))
        << top->height() << " " << main->Height() << " + " << rowsHeight();
}
