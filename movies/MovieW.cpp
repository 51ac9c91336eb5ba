#include "movies/MovieW.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/App.h"
#include "app/FileGlobals.h"
#include "app/FileTypes.h"
#include "app/Menu.h"
#include "app/MenuItems.h"
#include "app/Quorvane_Module.h"

using namespace platform;

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Both name the same file (after a save, the file now at that path).
bool SameFile(const FolderItem& a, const FolderItem& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a.Path(), b.Path(), ec);
}

// The message and, under it, the file and what the system said.
void ShowFailure(const std::string& message, const FolderItem& file, const std::string& reason) {
    MsgBox(message + "\n\n" + file.Name() + ": " + (reason.empty() ? "not written" : reason));
}

// New movie windows step down and to the right of the ones already open.
constexpr int kStaggerStep = 22;
constexpr int kStaggerCount = 10;

} // namespace

void MovieW::Layout() {
    WindowDesign d;
    d.Title = "Untitled";
    d.Width = 344;
    d.Height = 253;
    d.Frame = WindowFrame::Document;
    d.CloseBox = true;
    d.ZoomBox = true;
    d.MinimizeBox = true;
    d.Resizable = false;
    d.HasBackColor = true;
    d.BackColor = RGB(255, 255, 255);
    d.Visible = true;
    d.MinWidth = d.MinHeight = kMinimumSize;
    d.MenuBar = Menu::Instance();
    ApplyDesign(d);
}

void MovieW::CreateControls() {
    MoviePlayer1 = AddControl<MoviePlayer>("MoviePlayer1");
    MoviePlayer1->SetBounds(0, 0, 344, 253);
    MoviePlayer1->LockLeft = MoviePlayer1->LockTop = MoviePlayer1->LockRight = MoviePlayer1->LockBottom =
        true;
    MoviePlayer1->SetControllerVisible(true);
    MoviePlayer1->SetHelpTag(
        "Hold the shift key over the navigational bar while dragging to create a selection");
    MoviePlayer1->StopEvent = [this] { MoviePlayer1_Stop(); };
    MoviePlayer1->PlayEvent = [this] { MoviePlayer1_Play(); };
}

void MovieW::Event_Open() {
    int others = 0;
    for (int i = 0; i < WindowCount(); ++i) {
        auto w = WindowAt(i);
        if (w.get() != this && std::dynamic_pointer_cast<MovieW>(w)) {
            ++others;
        }
    }
    const int step = kStaggerStep * (others % kStaggerCount);
    SetLeft(20 + step);
    SetTop(MenuBarHeightMBS() + 40 + step);
}

void MovieW::Event_Close() {
    // The sound stops with the window, whoever still holds it.
    MoviePlayer1->Stop();
}

void MovieW::MoviePlayer1_Stop() {
    isPlaying = false;
}
void MovieW::MoviePlayer1_Play() {
    isPlaying = true;
}

void MovieW::AddMenuHandlers() {
    AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
    AddMenuHandler("EditUndo", [this] { return _EditUndo_Action(); });
    AddMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    AddMenuHandler("EditClear", [this] { return _EditClear_Action(); });
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
    AddMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    AddMenuHandler("FileSaveAs", [this] { return _FileSaveAs_Action(); });
    AddMenuHandler("FileSave", [this] { return _FileSave_Action(); });
    AddMenuHandler("FileDelete", [this] { return _FileDelete_Action(); });
    AddMenuHandler("EditChangeSpeed", [this] { return _EditChangeSpeed_Action(); });
    AddMenuHandler("ViewFullScreen", [this] { return _ViewFullScreen_Action(); });
    AddMenuHandler("WindowMinimize", [this] { return _WindowMinimize_Action(); });
    AddMenuHandler("ViewHalf", [this] { return _ViewHalf_Action(); });
    AddMenuHandler("ViewDouble", [this] { return _ViewDouble_Action(); });
    AddMenuHandler("ViewNormal", [this] { return _ViewNormal_Action(); });
    AddMenuHandler("EditTrim", [this] { return _EditTrim_Action(); });
    AddMenuHandler("FileExport", [this] { return _FileExport_Action(); });
}

bool MovieW::Event_KeyDown(const std::string& key) {
    if (key == " ") {
        if (isPlaying) {
            MoviePlayer1->Stop();
        } else {
            MoviePlayer1->Play();
        }
    } else if (key.size() == 1 && key[0] == 8) {
        MoviePlayer1->Clear();
        DoChange();
    }
    return false;
}

void MovieW::Event_EnableMenuItems() {
    for (const auto& item : {FileClose(), EditClear(), EditCopy(), EditCut(), EditPaste(), EditSelectAll(),
                             EditUndo(), EditChangeSpeed()}) {
        Need(item).SetEnabled(true);
    }
    if (changed && FileLoc && CanSaveInto(*FileLoc)) {
        Need(FileSave()).SetEnabled(true);
    }
    Need(FileSaveAs()).SetEnabled(true);
    Need(FileDelete()).SetEnabled(isCaptured);
    Need(FileExport()).SetEnabled(true);
}

bool MovieW::CanSaveInto(const FolderItem& file) {
    const std::string type = file.MacType();
    if (type == "MooV") {
        return true;
    }
    // Without a mark (a save replaces the file, and some file systems keep none), the name or
    // the file's own first bytes tell.
    return type.empty() &&
           (SameText(FileGlobals::GetExtension(file.Name()), ".mov") || EditableMovie::IsQuickTimeFile(file));
}

std::string MovieW::SaveAsName(const std::string& title) {
    return title.substr(0, title.find('.')) + " copy.mov";
}

void MovieW::DoChange() {
    SetModifiedMBS(true);
    changed = true;
}

bool MovieW::_FileClose_Action() {
    auto keep = shared_from_this(); // the window may go with its close
    Close();
    return false;
}

bool MovieW::_EditUndo_Action() {
    MoviePlayer1->Undo();
    DoChange();
    return false;
}

bool MovieW::_EditCut_Action() {
    MoviePlayer1->Cut();
    DoChange();
    return false;
}

bool MovieW::_EditCopy_Action() {
    // Copying leaves the movie as it was: nothing to save.
    MoviePlayer1->Copy();
    return false;
}

bool MovieW::_EditClear_Action() {
    MoviePlayer1->Clear();
    DoChange();
    return false;
}

bool MovieW::_EditSelectAll_Action() {
    MoviePlayer1->SetSelStart(0);
    MoviePlayer1->SetSelLength(Need(MoviePlayer1->Movie()).Duration());
    return false;
}

bool MovieW::_EditPaste_Action() {
    MoviePlayer1->Paste();
    DoChange();
    return false;
}

bool MovieW::_EditTrim_Action() {
    MoviePlayer1->Trim();
    DoChange();
    return false;
}

bool MovieW::_FileSave_Action() {
    // The changed mark goes only once the movie is in its file, so a failed save can be retried.
    std::string reason;
    if (Need(tmovie).CommitChanges(&reason)) {
        SetModifiedMBS(false);
        changed = false;
        // This window keeps its movie and its undo; other windows on the file without edits of
        // their own show what it now holds.
        ReadAgainWindowsOf(Need(FileLoc), this);
    } else {
        ShowFailure("Save Failed!", Need(FileLoc), reason);
    }
    return false;
}

bool MovieW::_FileSaveAs_Action() {
    // Offered beside the movie; a movie without a file of its own, in the save folder.
    auto file = GetSaveFolderItem(Need(FileTypes::VideoQuicktime()), SaveAsName(Title()),
                                  FileLoc ? FileLoc->Parent() : Quorvane_Module::SaveFolder);
    if (!file) {
        return false;
    }
    // Written to a temporary file beside the destination and renamed over it, so choosing the
    // movie's own file never leaves it half written. Pictures a QuickTime file cannot hold are
    // compressed again with the capture settings' compressor, as an export renders them.
    std::string reason;
    if (!Need(tmovie).Flatten(*file, true, &reason, App().CaptureSettings().compression)) {
        // Whatever the destination held is still there: opening it would pass it off as the copy.
        ShowFailure("Save Failed!", *file, reason);
        return false;
    }
    const auto& type = Need(FileTypes::VideoQuicktime());
    file->SetMacType(type.MacType);
    file->SetMacCreator(type.MacCreator);
    // Saved over its own file, this window keeps its movie, its edits, its mark and its undo, as
    // after Save (the movie reads the new file from now on); other windows on the file without
    // edits of their own show what it now holds.
    ReadAgainWindowsOf(*file, this);
    App().OpenMovie(file);
    return false;
}

void MovieW::ReadAgainWindowsOf(const FolderItem& file, const MovieW* except) {
    for (int i = WindowCount() - 1; i >= 0; --i) {
        auto w = std::dynamic_pointer_cast<MovieW>(WindowAt(i));
        if (w && w.get() != except && w->FileLoc && !w->changed && SameFile(*w->FileLoc, file)) {
            w->ReadFileAgain();
        }
    }
}

void MovieW::ReadFileAgain() {
    auto movie = EditableMovie::OpenEditableMovie(Need(FileLoc));
    if (!movie) {
        return;
    }
    const double position = MoviePlayer1->Position();
    const double selStart = MoviePlayer1->SelStart();
    const double selLength = MoviePlayer1->SelLength();
    MoviePlayer1->Stop();
    movie->SaveOnClose = false;
    tmovie = movie;
    MoviePlayer1->SetMovie(movie);
    MoviePlayer1->SetSelStart(selStart);
    MoviePlayer1->SetSelLength(selLength);
    MoviePlayer1->SetPosition(position);
}

bool MovieW::_FileDelete_Action() {
    // Only a recording just made may go without a question; any other file stays.
    if (!isCaptured) {
        return false;
    }
    auto keep = shared_from_this();
    auto file = FileLoc;
    MoviePlayer1->SetMovie(nullptr);
    tmovie.reset();
    Close();
    if (file && file->Exists()) {
        file->Delete();
    }
    return false;
}

bool MovieW::_WindowMinimize_Action() {
    SetCollapsedMBS(true);
    return false;
}

void MovieW::SizeTo(int width, int height) {
    SetWidth(std::max(width, kMinimumSize));
    SetHeight(std::max(height, kMinimumSize));
}

bool MovieW::_ViewHalf_Action() {
    SizeTo(ToInteger(NewWidth / 2.0), ToInteger(NewHeight / 2.0));
    return false;
}

bool MovieW::_ViewNormal_Action() {
    SizeTo(NewWidth, NewHeight);
    return false;
}

bool MovieW::_ViewDouble_Action() {
    SizeTo(NewWidth * 2, NewHeight * 2);
    return false;
}
