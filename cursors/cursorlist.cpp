/*
 * Shows the cursor files of the cursor folder in a two-column list. The first column paints each
 * file's name without its extension, and the second paints a thumbnail that is loaded on first
 * paint and kept in cursorImages until the window opens again. When actionWinActivate is set,
 * Select only names a file for an action: the list starts on pickSelection's row, and Select hides
 * the window with btnreturn set. Otherwise Select loads the cursor, makes it SelectedCursor and
 * Main's MousePic, and closes the window. New and Delete go through the cursor editor and
 * DeleteWin.
 */
#include "cursors/cursorlist.h"

#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "cursors/DeleteWin.h"
#include "cursors/newCursorWin.h"
#include "recording/Main.h"

using namespace platform;

namespace {
// Matched exactly and at the end of the name, so case matters: "arrow.KVZ" is no cursor.
const std::string kExtension = ".kvz";

bool IsCursorFileName(const std::string& name) {
    return name.size() >= kExtension.size() &&
           name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

// A row's name as the list shows it: the file name less its last four characters (".kvz").
std::string ShownName(const std::string& fileName) {
    // For "arrow.kvz" this gives "arrow"; a name shorter than four characters shows as nothing.
    return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

// Hidden items (a leading dot) are never listed.
bool IsVisible(const std::string& name) {
    return !name.empty() && name.front() != '.';
}
} // namespace

std::shared_ptr<cursorlist> cursorlist::Instance() {
    return ImplicitInstance<cursorlist>();
}

void cursorlist::Layout() {
    WindowDesign d;
    d.Title = "Cursor List";
    d.Width = 261;
    d.Height = 350;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = true;
    d.Resizable = false;
    d.Placement = WindowPlacement::MainScreenCentered;
    d.Visible = false; // the opener shows it, waiting for it or not
    ApplyDesign(d);
}

void cursorlist::CreateControls() {
    ListBox1 = AddControl<ListBox>("ListBox1");
    ListBox1->SetBounds(20, 43, 221, 259);
    ListBox1->SetColumnCount(2);
    ListBox1->SetColumnWidths("75%");
    ListBox1->SetDefaultRowHeight(25);
    ListBox1->SetGridLines(true);
    ListBox1->CellBackgroundPaint = [this](Graphics& g, int row, int column) {
        return ListBox1_CellBackgroundPaint(g, row, column);
    };
    ListBox1->CellTextPaint = [this](Graphics& g, int row, int column, int x, int y) {
        return ListBox1_CellTextPaint(g, row, column, x, y);
    };
    ListBox1->Change = [this] { ListBox1_Change(); };
    ListBox1->Open = [this] { ListBox1_Open(); };

    BevelButton1 = AddControl<BevelButton>("BevelButton1");
    BevelButton1->SetBounds(20, 12, 60, 22);
    BevelButton1->SetCaption("New...");
    BevelButton1->Action = [this] { BevelButton1_Action(); };

    BevelButton2 = AddControl<BevelButton>("BevelButton2");
    BevelButton2->SetBounds(93, 12, 60, 22);
    BevelButton2->SetCaption("Delete");
    // Delete and Select start disabled; ListBox1_Change enables them once a row is selected.
    BevelButton2->SetEnabled(false);
    BevelButton2->Action = [this] { BevelButton2_Action(); };

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(167, 316, 81, 20);
    PushButton1->SetCaption("Select");
    PushButton1->SetDefault(true);
    PushButton1->SetEnabled(false);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(74, 316, 81, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->SetCancel(true);
    PushButton2->Action = [this] { PushButton2_Action(); };
}

// Emptying the cache makes each opening reload the thumbnails, so cursors edited in the meantime
// show as they are now.
void cursorlist::Event_Open() {
    cursorImages.clear();
}

void cursorlist::ListBox1_Open() {
    updateList();
}

// Rebuilds every row from the folder, and each row's text is the full file name. A missing folder
// leaves the list empty, and the folder's items are counted from 1.
void cursorlist::updateList() {
    auto folder = Quorvane_Module::CursorFolder();
    ListBox1->DeleteAllRows();
    if (!folder) {
        return;
    }
    // In pick mode the row to mark is the file last picked for an action; otherwise it is the
    // cursor in use.
    const std::string& current =
        Quorvane_Module::actionWinActivate ? pickSelection : Quorvane_Module::SelectedCursor;
    int count = folder->Count();
    for (int i = 1; i <= count; ++i) {
        auto item = folder->Item(i);
        // Only files can be cursors: a folder or a named pipe of a cursor's name is no row.
        if (!item || !item->IsRegularFile()) {
            continue;
        }
        std::string name = item->Name();
        if (!IsVisible(name) || !IsCursorFileName(name)) {
            continue;
        }
        ListBox1->AddRow(name);
        if (name == current) {
            ListBox1->SetListIndex(ListBox1->ListCount() - 1);
        }
    }
}

bool cursorlist::ListBox1_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
    if (column != 0) {
        return false;
    }
    g.DrawString(ShownName(ListBox1->List(row)), x, y);
    return true;
}

// Paints only the thumbnail column of existing rows. A file that fails to load is not cached, so
// it is tried again at each paint. LoadCursor2 keeps painting from changing the offsets of the
// cursor in use.
bool cursorlist::ListBox1_CellBackgroundPaint(Graphics& g, int row, int column) {
    if (column != 1 || row < 0 || row >= ListBox1->ListCount()) {
        return false;
    }
    std::string key = ListBox1->List(row);
    PicturePtr thumb;
    if (auto it = cursorImages.find(key); it != cursorImages.end()) {
        thumb = it->second;
    } else {
        auto folder = Quorvane_Module::CursorFolder();
        auto file = folder ? folder->Child(key) : nullptr;
        if (file && file->Exists()) {
            if (auto pic = Quorvane_Module::LoadCursor2(file)) {
                thumb = Quorvane_Module::ScaleFitImage(pic, 46, ListBox1->DefaultRowHeight());
                if (thumb) {
                    cursorImages[key] = thumb;
                }
            }
        }
    }
    if (!thumb) {
        return false;
    }
    // Centres the thumbnail in a 46-pixel box and in the row: a 20 x 20 thumbnail in a 25-pixel
    // row lands at x 13 and y 2 (12.5 - 10, truncated).
    int x = static_cast<int>(23.0 - thumb->Width() / 2.0);
    int y = static_cast<int>(ListBox1->DefaultRowHeight() / 2.0 - thumb->Height() / 2.0);
    g.DrawPicture(*thumb, x, y);
    return true;
}

void cursorlist::ListBox1_Change() {
    bool any = ListBox1->ListIndex() >= 0;
    PushButton1->SetEnabled(any);
    BevelButton2->SetEnabled(any);
}

void cursorlist::BevelButton1_Action() {
    auto editor = newCursorWin::Instance();
    editor->ShowModal();
    // The list is rebuilt only when the editor reports a new cursor, and the flag is read before
    // the editor is closed.
    if (editor->btnreturn) {
        updateList();
    }
    editor->Close();
}

void cursorlist::BevelButton2_Action() {
    Beep();
    auto confirm = DeleteWin::Instance();
    confirm->ShowModal();
    if (confirm->btnreturned) {
        auto folder = Quorvane_Module::CursorFolder();
        auto file = folder ? folder->Child(ListBox1->Text()) : nullptr;
        if (file && file->Exists()) {
            // The row goes only with its file, so the list never hides a cursor still on disk.
            std::string reason;
            if (file->Delete(&reason)) {
                ListBox1->RemoveRow(ListBox1->ListIndex());
            } else {
                MsgBox("The cursor \"" + ShownName(ListBox1->Text()) + "\" could not be deleted: " + reason +
                       ".");
            }
        } else {
            // Gone already: its row goes, with those of any other cursor gone meanwhile.
            DropGoneRows();
        }
    }
    confirm->Close();
}

void cursorlist::PushButton1_Action() {
    if (ListBox1->ListIndex() < 0) {
        return;
    }
    const std::string chosen = ListBox1->Text();
    auto folder = Quorvane_Module::CursorFolder();
    auto file = folder ? folder->Child(chosen) : nullptr;
    std::string why;
    const bool pick = Quorvane_Module::actionWinActivate;
    // Picking for an action only names the file, so the offsets of the cursor in use stay.
    auto pic = pick ? Quorvane_Module::LoadCursor2(file, &why) : Quorvane_Module::LoadCursor(file, &why);
    if (!pic) {
        // The choice held before stays, and selected; the rows of cursors whose files have gone
        // (this one's, perhaps) leave the list.
        DropGoneRows();
        // SelectRow clears the selection when the earlier choice has no row left.
        SelectRow(pick ? pickSelection : Quorvane_Module::SelectedCursor);
        Beep();
        MsgBox("The cursor \"" + ShownName(chosen) + "\" cannot be used: " + why + ".");
        return;
    }
    // Hiding rather than closing lets the opener read btnreturn; SelectedCursor and the picture in
    // use are left alone.
    if (pick) {
        btnreturn = true;
        Hide();
        return;
    }
    Quorvane_Module::SelectedCursor = chosen;
    // The loaded picture becomes Main's MousePic, and the name is the row updateList will mark
    // outside pick mode next time.
    Main::Instance()->MousePic = pic;
    Close();
}

// Walks from the last row up, so removing a row never shifts one still to be checked. A row goes,
// with its cached thumbnail, when its file is missing or no longer a regular file; with no folder,
// every row goes.
void cursorlist::DropGoneRows() {
    auto folder = Quorvane_Module::CursorFolder();
    for (int row = ListBox1->ListCount() - 1; row >= 0; --row) {
        const std::string name = ListBox1->List(row);
        auto file = folder ? folder->Child(name) : nullptr;
        if (!file || !file->IsRegularFile()) {
            cursorImages.erase(name);
            ListBox1->RemoveRow(row);
        }
    }
}

// Marks the last row with that name, or clears the selection (index -1) when no row has it.
void cursorlist::SelectRow(const std::string& name) {
    int row = -1;
    for (int i = 0; i < ListBox1->ListCount(); ++i) {
        if (ListBox1->List(i) == name) {
            row = i;
        }
    }
    ListBox1->SetListIndex(row);
}

// Cancel closes without changing the selection or the cursor in use.
void cursorlist::PushButton2_Action() {
    Close();
}
