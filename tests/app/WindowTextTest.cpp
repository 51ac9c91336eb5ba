// Every window of the program shows the whole text of its labels, boxes, buttons and menu titles in
// the font in use here: the designs' sizes were made for another system's font, and a box that
// keeps them cuts "Height:" to "Heigh"; a menu bar as narrow as its window hides its last titles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

#include <sstream>
#include <string>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/aboutwin2.h"
#include "cursors/DeleteWin.h"
#include "cursors/cursorlist.h"
#include "cursors/newCursorWin.h"
#include "keys/ActionWin.h"
#include "keys/SetKey.h"
#include "keys/sizekeyWin.h"
#include "movies/MovieW.h"
#include "movies/ProgressWin.h"
#include "movies/QTProgressWin.h"
#include "movies/speedWin.h"
#include "recording/Main.h"
#include "recording/MovieSet.h"
#include "recording/monitorWin.h"

namespace {

// The width a button's text has inside its box, after the style's frame and indicator.
int ButtonTextRoom(QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    const auto element = qobject_cast<QCheckBox*>(&b)      ? QStyle::SE_CheckBoxContents
                         : qobject_cast<QRadioButton*>(&b) ? QStyle::SE_RadioButtonContents
                                                           : QStyle::SE_PushButtonContents;
    return b.style()->subElementRect(element, &opt, &b).width();
}

// What of the widget's text does not show: empty when all of it does.
std::string Clipped(QWidget& w) {
    std::ostringstream out;
    const QFontMetrics fm = w.fontMetrics();
    auto note = [&](const QString& text, int needs, int has) {
        if (needs > has) {
            out << w.objectName().toStdString() << " \"" << text.toStdString() << "\" needs " << needs
                << " pixels, has " << has << "; ";
        }
    };
    if (auto* l = qobject_cast<QLabel*>(&w)) {
        if (l->text().isEmpty() || !l->isVisible()) {
            return {};
        }
        const QRect room = l->contentsRect();
        if (l->wordWrap()) {
            const QRect needed =
                fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, l->text());
            note(l->text(), needed.width(), room.width());
            note(l->text() + " (height)", needed.height(), room.height());
        } else {
            const QRect needed = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, l->text());
            note(l->text(), needed.width(), room.width());
            note(l->text() + " (height)", needed.height(), room.height());
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(&w); b && b->isVisible() && !b->text().isEmpty()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) || qobject_cast<QPushButton*>(b)) {
            note(b->text(), fm.horizontalAdvance(b->text()), ButtonTextRoom(*b));
        }
    } else if (auto* bar = qobject_cast<QMenuBar*>(&w); bar && bar->isVisible()) {
        // A title that does not fit goes into the bar's overflow button.
        auto* overflow = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        for (QAction* title : bar->actions()) {
            const QRect at = bar->actionGeometry(title);
            if (title->isVisible() && ((overflow && overflow->isVisible() && at.right() >= overflow->x()) ||
                                       !bar->rect().contains(at))) {
                out << "menu title \"" << title->text().toStdString() << "\" in the overflow; ";
            }
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(&w); g && g->isVisible() && !g->title().isEmpty()) {
        note(g->title(), fm.horizontalAdvance(g->title()), g->width() - 2 * fm.averageCharWidth());
    }
    return out.str();
}

// The clipped texts of every window on the screen, window by window.
std::string ClippedTexts() {
    std::string all;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        std::string window;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            window += Clipped(*w);
        }
        if (!window.empty()) {
            all += "\n" + top->windowTitle().toStdString() + ": " + window;
        }
    }
    return all;
}

class WindowText : public ::testing::Test {
protected:
    void SetUp() override { testapp::StartProgram(); }
    // Shows the window as its opener would (modal windows without their modal run) and looks.
    template <class W> std::string Look(const std::shared_ptr<W>& w) {
        w->Show();
        moviestest::Pump(100);
        std::string clipped = ClippedTexts();
        w->Close();
        moviestest::Pump(50);
        return clipped;
    }
};

TEST_F(WindowText, EveryWindowShowsItsTextWhole) {
    EXPECT_EQ(ClippedTexts(), "") << "the main window";
    EXPECT_EQ(Look(monitorWin::Instance()), "");
    EXPECT_EQ(Look(MovieSet::Instance()), "");
    EXPECT_EQ(Look(SetKey::Instance()), "");
    EXPECT_EQ(Look(sizekeyWin::Instance()), "");
    EXPECT_EQ(Look(ActionWin::Instance()), "");
    EXPECT_EQ(Look(cursorlist::Instance()), "");
    EXPECT_EQ(Look(newCursorWin::Instance()), "");
    EXPECT_EQ(Look(DeleteWin::Instance()), "");
    EXPECT_EQ(Look(aboutwin2::Instance()), "");
    EXPECT_EQ(Look(speedWin::Instance()), "");
    EXPECT_EQ(Look(platform::NewWindow<ProgressWin>()), "");
    EXPECT_EQ(Look(platform::NewWindow<QTProgressWin>()), "");

    const auto movie = moviestest::MakeMovie(testapp::TempDir() / "Clip.mov", 320, 240);
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    auto windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Look(windows.front()), "");
    // A narrow movie window: its menu titles take more rows.
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    windows.front()->SizeTo(100, 75);
    EXPECT_EQ(Look(windows.front()), "");
}

} // namespace
