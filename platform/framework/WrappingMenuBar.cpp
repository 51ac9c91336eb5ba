/*
 * Spreads a window's menu titles over a vertical stack of QMenuBar rows, each holding as many
 * titles as fit in the last given width. SetMenus, FlowFor and Reflow all go the same way:
 * RowOfEach picks a row index per menu, Apply moves the title actions onto those rows, and
 * RowsHeight records the new height. The row indexes in rowOf_ run parallel to menus_. The first
 * row is never removed, and title widths and style metrics are always measured on it. Each menu's
 * events are filtered so that the arrow keys and the pointer cross between rows.
 */
#include "platform/framework/WrappingMenuBar_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

// The first row is made here and stays first, so rows_ is never empty. With zero margins and
// spacing, the widget's height is the sum of the rows' size hints.
WrappingMenuBar::WrappingMenuBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* first = new QMenuBar(this);
    // Keeps the row an ordinary widget inside this one rather than a platform-wide menu bar.
    first->setNativeMenuBar(false);
    layout->addWidget(first);
    rows_.push_back(first);
}

void WrappingMenuBar::SetMenus(const std::vector<QMenu*>& menus) {
    // The menus are held as QPointer, so a menu deleted later reads as null; RowOfEach and Apply
    // skip such entries.
    menus_.assign(menus.begin(), menus.end());
    // Cleared so that Apply cannot skip placing the new menus when their row pattern happens to
    // equal the old one.
    rowOf_.clear();
    for (QMenu* m : menus) {
        // Lets eventFilter see the key presses and mouse moves of each open menu.
        m->installEventFilter(this);
        // A title that changes its text or shows or hides may change the rows.
        connect(m->menuAction(), &QAction::changed, this, [this] { Reflow(); });
    }
    // Until FlowFor is given a real width, width_ is 0 and every title lands on a row of its own.
    FlowFor(width_);
}

void WrappingMenuBar::Reflow() {
    // Kept so the callback can learn how tall the rows were before this layout.
    const int oldHeight = laidOutHeight_;
    Apply(RowOfEach(width_));
    laidOutHeight_ = RowsHeight();
    // Fires only on a real height change and only when a callback is set; FlowFor never calls it,
    // since its caller chose the width.
    if (laidOutHeight_ != oldHeight && RowsChanged) {
        RowsChanged(oldHeight);
    }
}

// Another font or style gives the titles other widths.
void WrappingMenuBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Reflow();
    }
}

void WrappingMenuBar::FlowFor(int width) {
    width_ = width;
    Apply(RowOfEach(width));
    laidOutHeight_ = RowsHeight();
}

// Counts only the rows in use; rows left over from a narrower layout are hidden and add nothing.
int WrappingMenuBar::RowsHeight() const {
    int height = 0;
    for (int i = 0; i < RowCount(); ++i) {
        height += rows_[static_cast<std::size_t>(i)]->sizeHint().height();
    }
    return height;
}

int WrappingMenuBar::RowCount() const {
    // RowOfEach only ever increases the row number, so the last entry is the highest row. No menus
    // still means one row, the first bar.
    return rowOf_.empty() ? 1 : rowOf_.back() + 1;
}

// The width QMenuBar gives a title: its text (a "&" marks a mnemonic), then the style's padding.
int WrappingMenuBar::TitleWidth(QAction* title) const {
    QMenuBar* bar = rows_.front();
    const QFontMetrics fm = bar->fontMetrics();
    const QString text = title->text();
    // Each "&" is taken out and each "&&" is put back as one visible ampersand: for "A&&B", two
    // ampersand widths are subtracted and one is added back.
    int w = fm.horizontalAdvance(text) - static_cast<int>(text.count(u'&')) * fm.horizontalAdvance(u'&') +
            static_cast<int>(text.count(QStringLiteral("&&"))) * fm.horizontalAdvance(u'&');
    QStyleOptionMenuItem opt;
    opt.initFrom(bar);
    opt.menuRect = bar->rect();
    opt.menuItemType = QStyleOptionMenuItem::Normal;
    opt.checkType = QStyleOptionMenuItem::NotCheckable;
    opt.text = text;
    opt.icon = title->icon();
    // The style adds its padding around the text size, as it does for a real bar item.
    return bar->style()->sizeFromContents(QStyle::CT_MenuBarItem, &opt, QSize(w, fm.height()), bar).width();
}

std::vector<int> WrappingMenuBar::RowOfEach(int width) const {
    QMenuBar* bar = rows_.front();
    const QStyle* style = bar->style();
    const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar);
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    // The first title starts after the panel frame, the margin and one spacing, and the usable
    // width ends before the frame and margin on the right.
    const int start = frame + margin + spacing;
    const int end = width - frame - margin;
    std::vector<int> rowOf;
    int row = 0;
    int x = start;
    bool rowEmpty = true;
    for (const auto& menu : menus_) {
        QAction* title = menu ? menu->menuAction() : nullptr;
        // A missing or hidden title still gets an entry, on the current row, so the vector stays
        // parallel to menus_ and never goes down.
        if (!title || !title->isVisible()) {
            rowOf.push_back(row);
            continue;
        }
        const int w = TitleWidth(title);
        // Wraps only when the row already holds a title, so a title wider than the bar gets a row
        // to itself. For example, with start 4, end 240, spacing 2 and 60-pixel titles, titles end
        // at 64, 126 and 188; the fourth would reach 250, so it opens row 1.
        if (!rowEmpty && x + w > end) {
            ++row;
            x = start;
        }
        rowOf.push_back(row);
        x += w + spacing;
        rowEmpty = false;
    }
    return rowOf;
}

void WrappingMenuBar::Apply(const std::vector<int>& rowOf) {
    // An unchanged layout does nothing.
    if (rowOf == rowOf_) {
        return;
    }
    rowOf_ = rowOf;
    const int count = RowCount();
    // Rows are only ever added; surplus rows are kept hidden for later layouts.
    while (static_cast<int>(rows_.size()) < count) {
        auto* row = new QMenuBar(this);
        row->setNativeMenuBar(false);
        layout()->addWidget(row);
        rows_.push_back(row);
    }
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        QList<QAction*> wanted;
        for (std::size_t i = 0; i < menus_.size(); ++i) {
            // Deleted menus (null QPointer) are left out.
            if (rowOf_[i] == r && menus_[i]) {
                wanted.push_back(menus_[i]->menuAction());
            }
        }
        QMenuBar* row = rows_[static_cast<std::size_t>(r)];
        // A row is rebuilt only when its actions differ from those wanted, and then in menu order.
        if (row->actions() != wanted) {
            for (QAction* a : row->actions()) {
                row->removeAction(a);
            }
            row->addActions(wanted);
        }
        // Rows past the count in use are hidden rather than deleted.
        row->setVisible(r < count);
    }
}

// Collects the visible titles of all rows in menu order and steps from the open menu's title,
// wrapping at both ends. Adding n keeps a left step from the first title positive: with 5 titles,
// (0 - 1 + 5) % 5 gives 4, the last one. Returns null when the open menu's title is not among
// them.
QAction* WrappingMenuBar::NeighbourTitle(QMenu* open, int step) const {
    std::vector<QAction*> titles;
    for (const auto& menu : menus_) {
        if (menu && menu->menuAction()->isVisible()) {
            titles.push_back(menu->menuAction());
        }
    }
    const auto it = std::find(titles.begin(), titles.end(), open->menuAction());
    if (it == titles.end()) {
        return nullptr;
    }
    const auto n = static_cast<long>(titles.size());
    return titles[static_cast<std::size_t>(((it - titles.begin()) + step + n) % n)];
}

void WrappingMenuBar::OpenFrom(QMenu* open, QAction* title, bool keyboard) {
    auto row = std::find_if(rows_.begin(), rows_.end(),
                            [title](QMenuBar* r) { return r->actions().contains(title); });
    // A title on none of the rows, or one without a menu, is left alone, and the open menu stays
    // open.
    if (row == rows_.end() || !title->menu()) {
        return;
    }
    // The current menu is hidden before the title on the other row is made active.
    open->hide();
    (*row)->setActiveAction(title);
    // From the keyboard, the first visible, enabled, non-separator item is highlighted, as
    // keyboard movement along one bar does.
    if (keyboard) {
        QMenu* menu = title->menu();
        for (QAction* a : menu->actions()) {
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                menu->setActiveAction(a);
                break;
            }
        }
    }
}

// Along one row QMenuBar moves between menus itself; from the last title of a row the arrow keys
// go on to the next row, and the pointer opens a title on another row, as on one long bar.
bool WrappingMenuBar::eventFilter(QObject* watched, QEvent* event) {
    auto* open = qobject_cast<QMenu*>(watched);
    // With a single row, QMenuBar does all the movement itself.
    if (!open || RowCount() < 2) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With a submenu item highlighted, Right is left to the menu so that it opens the submenu.
        const bool submenu = open->activeAction() && open->activeAction()->menu();
        int step = 0;
        if (key->key() == Qt::Key_Right && !submenu) {
            step = 1;
        } else if (key->key() == Qt::Key_Left) {
            step = -1;
        }
        // With several rows, every Left or Right is handled here, moves within a row included, so
        // the order follows menus_ across all rows.
        if (step != 0) {
            if (QAction* next = NeighbourTitle(open, step)) {
                OpenFrom(open, next, true);
                // The key is consumed so that the row's own QMenuBar does not move as well.
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseMove) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        for (QMenuBar* row : rows_) {
            // Skips hidden rows and the open menu's own row; hovering there is QMenuBar's own
            // behaviour.
            if (!row->isVisible() || row->actions().contains(open->menuAction())) {
                continue;
            }
            const QPoint at = row->mapFromGlobal(global);
            // The pointer must be inside the row's rectangle before its title is looked up.
            QAction* title = row->rect().contains(at) ? row->actionAt(at) : nullptr;
            if (title && title->menu()) {
                OpenFrom(open, title, false);
                return true;
            }
        }
    }
    return false;
}

} // namespace platform
