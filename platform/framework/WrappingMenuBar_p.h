#pragma once
// Inside the framework only: a window's menu bar that wraps its menu titles onto further rows.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

// The menu bar of a window too narrow for all its menu titles in one row (the main window is 246
// pixels wide) shows them on as many rows as they need, as a user would see them wrap, instead of
// hiding the last titles behind an overflow button. Each row is a QMenuBar; the arrow keys and the
// pointer move from a row's open menu to the menus of the other rows as they do along one row.
// GUI thread only.
class WrappingMenuBar : public QWidget {
public:
    explicit WrappingMenuBar(QWidget* parent);

    // The menus, in order (children of the bar), whose titles the bar shows.
    void SetMenus(const std::vector<QMenu*>& menus);
    // Lays the titles out for a bar this wide (the window's width).
    void FlowFor(int width);
    // The height the rows take, as last laid out.
    int RowsHeight() const;
    // Called with the rows' former height when a title's text or visibility, or the font, changed
    // the height of the rows.
    std::function<void(int oldRowsHeight)> RowsChanged;

    const std::vector<QMenuBar*>& Rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the titles out again after one of them or the font changed; tells RowsChanged.
    void Reflow();
    // The row each menu title goes on for a bar this wide: as many titles as fit on each row, in
    // order, and at least one per row. A hidden title rides with the one before it.
    std::vector<int> RowOfEach(int width) const;
    int TitleWidth(QAction* title) const;
    void Apply(const std::vector<int>& rowOf);
    int RowCount() const;
    // Opens the menu of a title on another row, as moving along one row would.
    void OpenFrom(QMenu* open, QAction* title, bool keyboard);
    QAction* NeighbourTitle(QMenu* open, int step) const;

    std::vector<QPointer<QMenu>> menus_;
    std::vector<QMenuBar*> rows_;
    std::vector<int> rowOf_;
    int width_ = 0;
    int laidOutHeight_ = 0; // the rows' height at the last layout
};

} // namespace platform
