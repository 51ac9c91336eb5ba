#pragma once
// A list of rows of text cells with an optional painted look: for each cell the owner may paint
// the background (CellBackgroundPaint) and the text (CellTextPaint) itself; a handler that
// returns false leaves that part to the list. Single selection; Change is raised whenever the
// selected row changes, by the user or by code.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Control.h"
#include "platform/framework/Graphics.h"

namespace platform {

class ListBox : public Control {
public:
    ListBox(Window& owner, std::string name, int index = -1);
    ~ListBox() override;

    void SetColumnCount(int columns);
    int ColumnCount() const { return columns_; }
    // Widths as a comma-separated list of pixels or percentages ("75%"); columns not named
    // share what is left.
    void SetColumnWidths(const std::string& widths);
    int ColumnWidth(int column) const;
    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const { return rowHeight_; }
    void SetGridLines(bool on);

    void AddRow(const std::string& text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const { return static_cast<int>(rows_.size()); }
    std::string List(int row) const; // the row's first cell; "" out of range
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);

    // The selected row, -1 for none.
    int ListIndex() const;
    void SetListIndex(int row);
    // The selected row's first cell; "" when no row is selected.
    std::string Text() const;

    std::function<void()> Change;
    // g covers the cell, origin at its top-left corner; true: the owner painted it.
    std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
    // x, y: where the list would draw the text (baseline); true: the owner drew it.
    std::function<bool(Graphics& g, int row, int column, int x, int y)> CellTextPaint;

    // Repaints every row.
    void Invalidate();

private:
    void Rebuild();
    void SelectionChanged();

    int columns_ = 1;
    std::string widths_;
    int rowHeight_ = 20;
    std::vector<std::vector<std::string>> rows_;
    int selected_ = -1;
    bool quiet_ = false;
    struct Delegate;
};

} // namespace platform
