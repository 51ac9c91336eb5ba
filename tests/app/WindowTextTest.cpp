// Every window of the program shows the whole text of its labels, boxes, buttons and menu titles in
// the font in use here: the designs' sizes were made for another system's font, and a box that
// keeps them cuts "Height:" to "Heigh"; a menu bar as narrow as its window hides its last titles.
// The main window floats above other windows, yet the dialogs it and the others open stand in
// front of it; file dialogs show their sizes, types and dates whole. The cases also run on a
// desktop whose only font has a taller line, as Noto Sans has (tw_tallfont, tests/app/TallFont.cpp).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MoviesTestSupport.h"
#include "StackingOrder.h"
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
#include "platform/framework/Control.h"
#include "platform/framework/FileType.h"
#include "platform/framework/PushButton.h"
#include "platform/framework/Services.h"
#include "platform/framework/StaticText.h"
#include "recording/Main.h"
#include "recording/MovieSet.h"
#include "recording/monitorWin.h"

namespace {

// The room a button's text has inside its box, after the style's frame and indicator.
QRect ButtonTextRoom(QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    const auto element = qobject_cast<QCheckBox*>(&b)      ? QStyle::SE_CheckBoxContents
                         : qobject_cast<QRadioButton*>(&b) ? QStyle::SE_RadioButtonContents
                                                           : QStyle::SE_PushButtonContents;
    return b.style()->subElementRect(element, &opt, &b);
}

// The room the line of text of a text field or a popup menu has inside its frame.
QRect FieldTextRoom(QWidget& w) {
    if (auto* e = qobject_cast<QLineEdit*>(&w)) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
        return e->style()
            ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
            .marginsRemoved(e->textMargins());
    }
    auto& c = static_cast<QComboBox&>(w);
    QStyleOptionComboBox opt;
    opt.initFrom(&c);
    opt.frame = c.hasFrame();
    opt.subControls = QStyle::SC_All;
    return c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c);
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
    // A control that grew for its text must stay inside its window.
    if (auto* control = static_cast<platform::Control*>(w.property("platformControl").value<void*>());
        control && w.isVisible() && w.parentWidget()) {
        if (w.geometry().right() >= w.parentWidget()->width()) {
            out << w.objectName().toStdString() << " goes past the right edge of its window; ";
        }
        if (w.height() > control->Height() && w.geometry().bottom() >= w.parentWidget()->height()) {
            out << w.objectName().toStdString() << " grew past the bottom edge of its window; ";
        }
    }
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
            const QRect room = ButtonTextRoom(*b);
            note(b->text(), fm.horizontalAdvance(b->text()), room.width());
            note(b->text() + " (height)", fm.height(), room.height());
        }
    } else if ((qobject_cast<QLineEdit*>(&w) || qobject_cast<QComboBox*>(&w)) && w.isVisible() &&
               !qobject_cast<QComboBox*>(w.parentWidget())) {
        // Its line of text, whatever it holds.
        note("a line", fm.height(), FieldTextRoom(w).height());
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

// Empty when the window manager stacks the window in front of the main window, else what is wrong.
std::string InFrontOfMain(std::uint64_t window, const std::string& title) {
    const std::uint64_t main = Main::Instance()->Handle();
    if (testsupport::WaitFor([&] { return testapp::StackedAbove(window, main); }, 3000)) {
        return {};
    }
    return "\n" + title + ": behind the main window";
}

// Dialogs stand in front of the floating main window; the other windows (the floating monitor and
// about box, progress and movie windows) are stacked as their own frames say.
enum class Kind { Window, Dialog };

class WindowText : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        // On the desktop of tw_tallfont the program's font has its taller line, or the cases there
        // would pass in the usual font.
        if (const char* fonts = std::getenv("FONTCONFIG_FILE");
            fonts && std::filesystem::exists(std::filesystem::path(fonts).parent_path() / "TallSans.ttf")) {
            const QFontInfo font(QApplication::font());
            ASSERT_GE(QFontMetrics(QApplication::font()).height() * 100, 135 * font.pixelSize())
                << font.family().toStdString() << " " << font.pixelSize() << " px is not the tall font";
        }
        const auto main = Main::Instance();
        ASSERT_TRUE(testsupport::WaitFor([&] {
            const auto order = testapp::StackingOrder();
            return main->Visible() && std::find(order.begin(), order.end(), main->Handle()) != order.end();
        })) << "the main window is not on screen under a window manager";
    }
    // Shows the window as its opener would (modal windows without their modal run) and looks;
    // a dialog must also stand in front of the main window.
    template <class W> std::string Look(const std::shared_ptr<W>& w, Kind kind = Kind::Dialog) {
        w->Show();
        moviestest::Pump(100);
        std::string found = ClippedTexts();
        if (kind == Kind::Dialog) {
            found += InFrontOfMain(w->Handle(), w->Title());
        }
        w->Close();
        moviestest::Pump(50);
        return found;
    }
};

TEST_F(WindowText, EveryWindowShowsItsTextWhole) {
    EXPECT_EQ(ClippedTexts(), "") << "the main window";
    EXPECT_EQ(Look(monitorWin::Instance(), Kind::Window), "");
    EXPECT_EQ(Look(MovieSet::Instance()), "");
    EXPECT_EQ(Look(SetKey::Instance()), "");
    EXPECT_EQ(Look(sizekeyWin::Instance()), "");
    EXPECT_EQ(Look(ActionWin::Instance()), "");
    EXPECT_EQ(Look(cursorlist::Instance()), "");
    EXPECT_EQ(Look(newCursorWin::Instance()), "");
    EXPECT_EQ(Look(DeleteWin::Instance()), "");
    EXPECT_EQ(Look(aboutwin2::Instance(), Kind::Window), "");
    EXPECT_EQ(Look(speedWin::Instance()), "");
    EXPECT_EQ(Look(platform::NewWindow<ProgressWin>(), Kind::Window), "");
    EXPECT_EQ(Look(platform::NewWindow<QTProgressWin>(), Kind::Window), "");

    const auto movie = moviestest::MakeMovie(testapp::TempDir() / "Clip.mov", 320, 240);
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    auto windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Look(windows.front(), Kind::Window), "");
    // A narrow movie window: its menu titles take more rows.
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    windows.front()->SizeTo(100, 75);
    EXPECT_EQ(Look(windows.front(), Kind::Window), "");
}

// The foot of the text drawn in `area` of a window's picture: the lowest row with at least a third
// as many dark pixels as the fullest row, so that descenders and a text cursor do not count.
int TextFoot(const QImage& picture, const QRect& area) {
    std::vector<int> dark;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            n += qGray(picture.pixel(x, y)) < 110;
        }
        dark.push_back(n);
    }
    const int fullest = dark.empty() ? 0 : *std::max_element(dark.begin(), dark.end());
    for (int i = static_cast<int>(dark.size()) - 1; i >= 0; --i) {
        if (fullest > 0 && 3 * dark[static_cast<std::size_t>(i)] >= fullest) {
            return area.top() + i;
        }
    }
    return -1;
}

// Where the texts of each label and the control beside it stand apart in the shown window; empty
// when every label's text sits on the other's baseline, give or take a pixel of rounding.
std::string Misaligned(const platform::Window& window,
                       std::initializer_list<std::pair<const char*, const char*>> rows) {
    QWidget* top = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (t->isVisible() && static_cast<std::uint64_t>(t->winId()) == window.Handle()) {
            top = t;
        }
    }
    if (!top) {
        return window.Title() + " is not on screen";
    }
    const QImage picture = top->grab().toImage();
    std::string found;
    for (const auto& [labelName, besideName] : rows) {
        auto* label = top->findChild<QWidget*>(labelName);
        auto* beside = top->findChild<QWidget*>(besideName);
        if (!label || !beside) {
            found += std::string("\nno ") + labelName + " or " + besideName;
            continue;
        }
        const QRect l(label->mapTo(top, QPoint(0, 0)), label->size());
        const QRect b = QRect(beside->mapTo(top, QPoint(0, 0)), beside->size()).adjusted(3, 3, -3, -3);
        const int labelFoot = TextFoot(picture, l), besideFoot = TextFoot(picture, b);
        if (labelFoot < 0 || besideFoot < 0 || std::abs(labelFoot - besideFoot) > 1) {
            found += "\n" + window.Title() + ": " + labelName + " ends at row " + std::to_string(labelFoot) +
                     ", " + besideName + " at row " + std::to_string(besideFoot);
        }
    }
    return found;
}

TEST_F(WindowText, LabelsSitOnTheBaselineOfTheControlsBesideThem) {
    EXPECT_EQ(Misaligned(*Main::Instance(), {{"StaticText2", "EditField2"},
                                             {"StaticText3", "EditField3"},
                                             {"StaticText4", "PopupMenu1"},
                                             {"StaticText6", "PushButton6"}}),
              "");
    const auto look = [](const auto& w, std::initializer_list<std::pair<const char*, const char*>> rows) {
        w->Show();
        moviestest::Pump(100);
        std::string found = Misaligned(*w, rows);
        w->Close();
        moviestest::Pump(50);
        return found;
    };
    EXPECT_EQ(look(MovieSet::Instance(), {{"StaticText2", "PopupMenu1"},
                                          {"StaticText9", "EditField1"},
                                          {"StaticText3", "EditField2"},
                                          {"StaticText4", "EditField3"}}),
              "");
    EXPECT_EQ(look(sizekeyWin::Instance(), {{"StaticText1", "PushButton1"}}), "");
    EXPECT_EQ(
        look(ActionWin::Instance(),
             {{"StaticText2", "EditField2"}, {"StaticText4", "PopupMenu1"}, {"StaticText5", "PushButton3"}}),
        "");
    EXPECT_EQ(look(newCursorWin::Instance(), {{"StaticText1", "EditField1"}, {"StaticText4", "EditField3"}}),
              "");
}

// A text a little wider than the control's box, made of words.
std::string WiderThan(const platform::Control& control) {
    std::string text = "Saving";
    while (control.widget()->fontMetrics().horizontalAdvance(QString::fromStdString(text)) <
           control.Width() + 12) {
        text += " more";
    }
    return text;
}

TEST_F(WindowText, ControlsThatGrewForTheirTextShrinkBackWhenItGetsShorter) {
    // The progress window's caption keeps its left edge and its top, its time estimate its right
    // edge, its button its centre (away from the window's right edge, which would move it).
    const auto w = platform::NewWindow<ProgressWin>();
    w->Show();
    moviestest::Pump(100);
    platform::StaticText* caption = w->StaticText1.get();
    platform::StaticText* estimate = w->StaticText2.get();
    platform::PushButton* button = w->PushButton1.get();
    button->SetLeft(150);
    enum Keeps { Left, Right, Top, Centre };
    const struct {
        platform::Control* control;
        std::function<void()> grow, shrink;
        Keeps keeps;
    } cases[] = {
        {caption, [&] { caption->SetText(WiderThan(*caption)); }, [&] { caption->SetText("1 s"); }, Left},
        {caption, [&] { caption->SetText("Saving\rthe movie"); }, [&] { caption->SetText("Saving"); }, Top},
        {estimate, [&] { estimate->SetText(WiderThan(*estimate)); }, [&] { estimate->SetText("1 s"); },
         Right},
        {button, [&] { button->SetCaption(WiderThan(*button)); }, [&] { button->SetCaption("Cancel"); },
         Centre},
        {button, [&] { button->SetTextSize(24); }, [&] { button->SetTextSize(12); }, Centre},
    };
    for (const auto& c : cases) {
        QWidget* widget = c.control->widget();
        const QRect before = widget->geometry();
        c.grow();
        const QRect grown = widget->geometry();
        EXPECT_TRUE(grown.width() > before.width() || grown.height() > before.height())
            << c.control->Name() << " stays " << grown.width() << "x" << grown.height();
        const bool kept = c.keeps == Left    ? grown.left() == before.left()
                          : c.keeps == Right ? grown.right() == before.right()
                          : c.keeps == Top   ? grown.top() == before.top()
                                             : (grown.center() - before.center()).manhattanLength() <= 2;
        EXPECT_TRUE(kept) << c.control->Name() << " moved from " << before.x() << "," << before.y() << " "
                          << before.width() << "x" << before.height() << " to " << grown.x() << ","
                          << grown.y() << " " << grown.width() << "x" << grown.height();
        c.shrink();
        EXPECT_EQ(widget->geometry(), before) << c.control->Name();
    }
    w->Close();
}

// What a file dialog, once its folder is listed, shows cut or where it stands; empty when all is
// well. Cancels the dialog.
std::string LookAtFileDialog(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) {
        dialog.reject();
        return "no detail view";
    }
    testsupport::WaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; });
    moviestest::Pump(100);
    std::string found;
    for (int column = 1; column <= 3; ++column) {
        const int needs = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column);
        const int has = view->header()->sectionSize(column);
        if (needs > has) {
            found += "\ncolumn " + model->headerData(column, Qt::Horizontal).toString().toStdString() +
                     " needs " + std::to_string(needs) + " pixels, has " + std::to_string(has);
        }
    }
    if (!dialog.screen()->availableGeometry().contains(dialog.geometry())) {
        found += "\nnot wholly on screen";
    }
    found += InFrontOfMain(dialog.winId(), "file dialog");
    dialog.reject();
    return found;
}

TEST_F(WindowText, FileDialogsShowTheirColumnsWholeInFrontOfTheMainWindow) {
    const auto folder = testapp::TempDir();
    testapp::WriteFile(folder / "small.bin", std::string(277, 'x'));
    moviestest::MakeMovie(folder / "Clip.mov", 320, 240);
    const auto start = platform::FolderItem::FromPath(folder);
    const platform::FileType any{"Any file", "", "", ""};
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"open", [&] { platform::GetOpenFolderItem(any, start); }},
        {"save", [&] { platform::GetSaveFolderItem(any, "Name.mov", start); }},
    };
    for (const auto& [name, open] : dialogs) {
        std::string found = "no file dialog came up";
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    poll.stop();
                    found = LookAtFileDialog(*dialog);
                }
            }
        });
        poll.start(50);
        open();
        EXPECT_EQ(found, "") << name;
    }
}

} // namespace
