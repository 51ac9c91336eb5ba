#include "app/App.h"
#include "app/FileTypes.h"
#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"
#include "recording/monitorWin.h"

using namespace platform;

void app::OpenMovie(const FolderItemPtr& f) {
    if (!f || !f->Exists()) {
        return;
    }
    std::string reason;
    auto movie = EditableMovie::OpenEditableMovie(*f, &reason);
    if (!movie) {
        Beep();
        MsgBox(reason.empty() ? "Cannot read that Format" : "Cannot read that Format\n\n" + reason);
        return;
    }
    auto monitor = monitorWin::Instance();
    monitor->HideForAWhile();
    auto w = NewWindow<MovieW>();
    w->Hide();
    // Back without the focus: the keys go to the new movie window.
    monitor->ComeBack();
    if (Quorvane_Module::captured) {
        w->isCaptured = true;
    }
    movie->SaveOnClose = false;
    w->tmovie = movie;
    w->SetTitle(f->Name());
    w->FileLoc = f;
    w->MoviePlayer1->SetMovie(movie);
    w->NewWidth = movie->BaseMovieWidth();
    w->NewHeight = movie->BaseMovieHeight() + MoviePlayer::kControllerHeight;
    w->SizeTo(w->NewWidth, w->NewHeight);
    w->MoviePlayer1->EditingEnabled = true;
    w->MoviePlayer1->SetSelStart(0);
    w->MoviePlayer1->SetSelLength(0);
    // A window reaching past the desktop is halved once, in place; it may still not fit.
    if (Quorvane_Module::ScreenWidth() < w->Left() + w->Width() ||
        Quorvane_Module::ScreenHeight() < w->Top() + w->Height()) {
        w->SizeTo(ToInteger(w->NewWidth / 2.0), ToInteger(w->NewHeight / 2.0));
    }
    w->Show();
    if (const std::string lacking = movie->UnreadPart(); !lacking.empty()) {
        // It opened with what could be read: say what it lacks, which Save As and Export leave
        // out too.
        MsgBox("Only part of the movie can be read\n\n" + lacking);
    }
}

void app::Event_OpenDocument(FolderItemPtr item) {
    OpenMovie(item);
}

bool app::_FileOpenMovie_Action() {
    if (auto f = GetOpenFolderItem(Need(FileTypes::Any()), Quorvane_Module::SaveFolder)) {
        OpenMovie(f);
    }
    return false;
}
