/*
 * Keeps every row's text in rows_ and treats it as the only source of truth: each change to rows,
 * columns, widths or selection calls Rebuild, which copies the data into the Qt table. Rebuild
 * sets quiet_ and blocks the table's signals, so those copies never come back as selection events.
 * A selection the user makes arrives through itemSelectionChanged and goes through Dispatch to
 * SelectionChanged, which updates selected_ and raises Change. Each cell is painted by a delegate
 * that draws into a Picture, using the owner's handlers when they are set.
 */
#include "platform/framework/ListBox.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <sstream>

#include "platform/framework/Dispatch.h"
#include "platform/framework/Picture.h"
#include "platform/framework/PictureImpl_p.h"

namespace platform {

// Paints each cell into a picture through the owner's handlers, then puts it on screen.
struct ListBox::Delegate : QStyledItemDelegate {
    explicit Delegate(ListBox& list) : list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Qt may hand over an empty rect; clamping both sides to at least 1 keeps the Picture from
        // having a zero size.
        int w = std::max(1, option.rect.width());
        int h = std::max(1, option.rect.height());
        Picture cell(w, h);
        auto& g = cell.Graphics();
        bool selected = (option.state & QStyle::State_Selected) != 0;
        // The selection highlight is filled first, so anything the owner's background handler
        // paints lands on top of it.
        g.ForeColor = selected ? RGB(181, 213, 255) : RGB(255, 255, 255);
        g.FillRect(0, 0, w, h);
        int row = index.row();
        int column = index.column();
        if (list_.CellBackgroundPaint) {
            // The colour is reset to black before each handler runs, so every handler starts from
            // the same state.
            g.ForeColor = RGB(0, 0, 0);
            list_.CellBackgroundPaint(g, row, column);
        }
        g.ForeColor = RGB(0, 0, 0);
        int x = 2;
        // Centres the text on its ascent. For example, h = 20 and ascent 12 give a baseline of (20
        // + 12) / 2 - 1 = 15.
        int y = (h + g.TextAscent()) / 2 - 1;
        // With no handler set, drawn stays false and the list draws the text itself.
        bool drawn = list_.CellTextPaint && list_.CellTextPaint(g, row, column, x, y);
        if (!drawn) {
            // A handler that returned false may still have changed the colour, so it is set back
            // before the default text is drawn.
            g.ForeColor = RGB(0, 0, 0);
            g.DrawString(list_.Cell(row, column), x, y);
        }
        // The finished cell is drawn at the cell's top-left corner in one step, over whatever the
        // style painted there.
        painter->drawImage(option.rect.topLeft(), CompositedImage(cell));
    }

    // The delegate is parented to the table, but the list's destructor deletes it explicitly.
    ListBox& list_;
};

namespace {
// The cast is unchecked; it relies on the constructor having installed a QTableWidget as this
// control's widget.
QTableWidget* Table(const Control& c) {
    return static_cast<QTableWidget*>(c.widget());
}
} // namespace

ListBox::ListBox(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    // Headers are hidden, one whole row is selected at a time and nothing can be edited. With no
    // horizontal scrolling and the last section stretched, the last column takes whatever width is
    // left over.
    auto* t = new QTableWidget();
    t->setColumnCount(1);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(rowHeight_);
    auto* delegate = new Delegate(*this);
    delegate->setParent(t);
    t->setItemDelegate(delegate);
    SetWidget(t);
    // quiet_ covers the moments when the list itself changes the selection inside Rebuild.
    QObject::connect(t, &QTableWidget::itemSelectionChanged, [this] {
        if (!quiet_) {
            // The change is handed to SelectionChanged through Dispatch rather than handled inside
            // the Qt signal.
            Dispatch([this] { SelectionChanged(); });
        }
    });
}

ListBox::~ListBox() {
    if (auto* t = Table(*this)) {
        // Signals are blocked so that tearing down the delegate cannot fire itemSelectionChanged
        // into a list that is being destroyed.
        QSignalBlocker block(t);
        delete t->itemDelegate();
        t->setItemDelegate(nullptr);
    }
}

void ListBox::SetColumnCount(int columns) {
    // There is always at least one column. Resizing pads existing rows with empty cells or drops
    // their trailing cells, which keeps every row exactly columns_ long.
    columns_ = std::max(1, columns);
    for (auto& r : rows_) {
        r.resize(static_cast<std::size_t>(columns_));
    }
    Rebuild();
}

void ListBox::SetColumnWidths(const std::string& widths) {
    widths_ = widths;
    Rebuild();
}

int ListBox::ColumnWidth(int column) const {
    auto* t = Table(*this);
    // Before the table is laid out its viewport can be 1 pixel wide or less, so the control's
    // width minus both frame sides is used instead.
    int total = t->viewport()->width() > 1 ? t->viewport()->width() : Width() - 2 * t->frameWidth();
    std::vector<int> fixed;
    std::stringstream in(widths_);
    std::string part;
    // Entries are parsed on every call. An empty entry (-1) is an open column; "N%" is N percent
    // of total; anything else is read as pixels.
    while (std::getline(in, part, ',')) {
        auto first = part.find_first_not_of(' ');
        part = first == std::string::npos ? "" : part.substr(first);
        if (part.empty()) {
            fixed.push_back(-1);
        } else if (part.back() == '%') {
            fixed.push_back(static_cast<int>(total * std::atof(part.c_str()) / 100.0));
        } else {
            fixed.push_back(std::atoi(part.c_str()));
        }
    }
    // Only the first columns_ entries count; extra entries in widths_ are ignored.
    int used = 0, open = 0;
    for (int c = 0; c < columns_; ++c) {
        int w = c < static_cast<int>(fixed.size()) ? fixed[static_cast<std::size_t>(c)] : -1;
        if (w < 0) {
            ++open;
        } else {
            used += w;
        }
    }
    int w = column < static_cast<int>(fixed.size()) ? fixed[static_cast<std::size_t>(column)] : -1;
    if (w >= 0) {
        return w;
    }
    // The space left over is split evenly among the open columns, with a floor of 0. For example,
    // total 400 and "100,25%" over 3 columns gives used = 200 and open = 1, so column 2 gets 200.
    return open > 0 ? std::max(0, (total - used) / open) : 0;
}

void ListBox::SetDefaultRowHeight(int height) {
    rowHeight_ = height;
    // Rebuild then sets the new height on every existing row.
    Table(*this)->verticalHeader()->setDefaultSectionSize(height);
    Rebuild();
}

void ListBox::SetGridLines(bool on) {
    Table(*this)->setShowGrid(on);
}

void ListBox::Rebuild() {
    auto* t = Table(*this);
    quiet_ = true;
    {
        QSignalBlocker block(t);
        t->setColumnCount(columns_);
        t->setRowCount(static_cast<int>(rows_.size()));
        for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
            // Each row's height is set explicitly because the vertical header's sections are fixed
            // in size.
            t->setRowHeight(r, rowHeight_);
            for (int c = 0; c < columns_; ++c) {
                auto text = QString::fromStdString(Cell(r, c));
                // Existing items are reused. setRowCount has already dropped the rows past
                // rows_.size().
                if (auto* item = t->item(r, c)) {
                    item->setText(text);
                } else {
                    t->setItem(r, c, new QTableWidgetItem(text));
                }
            }
        }
        // The last column is left out on purpose; the stretching header sizes it.
        for (int c = 0; c + 1 < columns_; ++c) {
            t->setColumnWidth(c, ColumnWidth(c));
        }
        // selected_ is pushed into the table, never read from it. The table's own selection is
        // overwritten to match.
        if (selected_ >= 0) {
            t->selectRow(selected_);
        } else {
            t->clearSelection();
        }
    }
    quiet_ = false;
    // The delegate reads its text through Cell, so a repaint is enough to show the new data.
    t->viewport()->update();
}

void ListBox::AddRow(const std::string& text) {
    // The new row is full width; only its first cell gets the text. Appending at the end leaves
    // selected_ pointing at the same row.
    std::vector<std::string> row(static_cast<std::size_t>(columns_));
    row[0] = text;
    rows_.push_back(std::move(row));
    Rebuild();
}

void ListBox::RemoveRow(int row) {
    if (row < 0 || row >= ListCount()) {
        return;
    }
    rows_.erase(rows_.begin() + row);
    bool changed = false;
    // Removing the selected row clears the selection and raises Change. Removing a row above it
    // only moves the index, e.g. selected 3, remove 1 → 2, and Change is not raised.
    if (selected_ == row) {
        selected_ = -1;
        changed = true;
    } else if (selected_ > row) {
        --selected_;
    }
    Rebuild();
    // Change runs after Rebuild, so the handler sees the table already updated.
    if (changed && Change) {
        Change();
    }
}

void ListBox::DeleteAllRows() {
    rows_.clear();
    // Change is raised only when a row had been selected.
    bool changed = selected_ != -1;
    selected_ = -1;
    Rebuild();
    if (changed && Change) {
        Change();
    }
}

std::string ListBox::List(int row) const {
    return Cell(row, 0);
}

std::string ListBox::Cell(int row, int column) const {
    // Out-of-range rows or columns give an empty string. This is also how Text returns "" when
    // selected_ is -1.
    if (row < 0 || row >= ListCount() || column < 0 || column >= columns_) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ListBox::SetCell(int row, int column, const std::string& text) {
    // A write outside the rows or columns is silently ignored.
    if (row < 0 || row >= ListCount() || column < 0 || column >= columns_) {
        return;
    }
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    Rebuild();
}

int ListBox::ListIndex() const {
    return selected_;
}

void ListBox::SetListIndex(int row) {
    // -1 clears the selection. Setting the row that is already selected returns early, so Change
    // is not raised for a no-op.
    if (row < -1 || row >= ListCount() || row == selected_) {
        return;
    }
    selected_ = row;
    // Rebuild selects the row in the table while quiet_ is set, so SelectionChanged does not raise
    // Change a second time.
    Rebuild();
    if (Change) {
        Change();
    }
}

std::string ListBox::Text() const {
    return List(selected_);
}

void ListBox::Invalidate() {
    // Only repaints, since the cell text is read from rows_ at paint time; use this after state
    // changes that affect painting alone.
    Table(*this)->viewport()->update();
}

void ListBox::SelectionChanged() {
    auto* t = Table(*this);
    auto rows = t->selectionModel()->selectedRows();
    // With single selection, the first selected row is the only one. An empty selection maps to
    // -1.
    int now = rows.isEmpty() ? -1 : rows.first().row();
    // When the table already agrees with selected_, Change is not raised.
    if (now == selected_) {
        return;
    }
    selected_ = now;
    if (Change) {
        Change();
    }
}

} // namespace platform
