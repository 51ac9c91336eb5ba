#pragma once
// The cursor list: one row per cursor file of the cursor folder, with a thumbnail; "New..." runs
// the cursor editor, "Delete" removes a file after the confirmation, "Select" picks a row.
// Normal mode (opened by the main window, not waited for): "Select" loads the cursor into
// Main.MousePic, remembers it in Quorvane_Module::SelectedCursor and closes the list.
// Pick mode (Quorvane_Module::actionWinActivate set before the list is made, opened modally):
// "Select" on a usable cursor file sets btnreturn and hides the list; the opener reads
// ListBox1->Text() (the chosen file's full name, ".kvz" included) and closes it. An unusable file
// is refused in either mode with its reason. A cursor found gone when "Select" or "Delete" acts
// on it leaves the list, with every other row whose file has gone. Everything runs on the event
// loop.

#include <map>
#include <memory>
#include <string>

#include "app/WindowClass.h"
#include "platform/framework/ListBox.h"

class cursorlist : public WindowClass {
public:
    // The open list, or a new one (a closed list is gone: the next one starts afresh).
    static std::shared_ptr<cursorlist> Instance();

    // Pick mode: the name the opener holds now, whose row is preselected; the opener sets it
    // before it makes the list.
    static inline std::string pickSelection;

    // Pick mode: True once "Select" was pressed.
    bool btnreturn = false;
    // Fitted thumbnails by file name, filled as rows are painted.
    std::map<std::string, platform::PicturePtr> cursorImages;

    std::shared_ptr<platform::ListBox> ListBox1;
    std::shared_ptr<platform::BevelButton> BevelButton1, BevelButton2;
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2;

    bool ListBox1_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    void ListBox1_Open();
    void ListBox1_Change();
    bool ListBox1_CellTextPaint(platform::Graphics& g, int row, int column, int x, int y);
    void BevelButton1_Action(); // "New..."
    void BevelButton2_Action(); // "Delete"
    void PushButton1_Action();  // "Select"
    void PushButton2_Action();  // "Cancel"
    void Event_Open() override;
    // Refills the list from the cursor folder and selects the current cursor's row.
    void updateList();
    // Removes the rows whose files have gone from the cursor folder (the list shown again, a cursor
    // acted on found gone).
    void DropGoneRows();
    // Selects the last row of that file name; none when no row has it.
    void SelectRow(const std::string& name);

protected:
    void Layout() override;
    void CreateControls() override;
};
