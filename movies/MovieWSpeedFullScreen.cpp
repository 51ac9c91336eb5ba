// The movie window's Change Segment Speed and Full Screen commands.

#include <cmath>

#include "app/App.h"
#include "app/Resources.h"
#include "movies/MovieW.h"
#include "movies/moviefull.h"
#include "movies/speedWin.h"

using namespace platform;

bool MovieW::_EditChangeSpeed_Action() {
    auto dialog = speedWin::Instance();
    dialog->ShowModal();
    if (dialog->btnreturned) {
        const double percent = Val(dialog->EditField1->Text());
        // A stretch cannot be made to last no time or less than none: such a percentage is
        // refused and the movie stays as it is.
        if (std::isfinite(percent) && percent > 0) {
            DoChange();
            auto& movie = Need(tmovie);
            // Playback would go on over the edits as they were.
            MoviePlayer1->Stop();
            const double start = movie.SelStart();
            const double length = movie.SelLength();
            const double factor = percent / 100;
            const double newLength = length / factor;
            movie.ScaleMovieSegment(start, length, newLength);
            // The selection covers the retimed stretch.
            MoviePlayer1->SetSelStart(start);
            MoviePlayer1->SetSelLength(newLength);
        } else {
            Beep();
        }
    }
    dialog->Close();
    return false;
}

bool MovieW::_ViewFullScreen_Action() {
    auto keep = shared_from_this();
    EditableMoviePtr movie;
    std::shared_ptr<moviefull> full;
    try {
        full = moviefull::Instance();
        full->Hide();
        App().SetMouseCursor(Resources::None());
        movie = MoviePlayer1->Movie();
        Need(movie);
        const ScreenRect screen = Screen(0);
        full->SetLeft(0);
        full->SetTop(0);
        full->SetWidth(screen.Width);
        full->SetHeight(screen.Height);
        // The movie plays in one player at a time; playback goes on from where it stands.
        MoviePlayer1->SetMovie(nullptr);
        full->MoviePlayer1->SetMovie(movie);
        full->MoviePlayer1->Play();
        const auto place =
            moviefull::Fit(NewWidth, NewHeight - MoviePlayer::kControllerHeight, screen.Width, screen.Height);
        full->MoviePlayer1->SetBounds(place.Left, place.Top, place.Width, place.Height);
        full->ShowModal();
        full->MoviePlayer1->Stop();
        full->MoviePlayer1->SetMovie(nullptr);
        MoviePlayer1->SetMovie(movie);
        MoviePlayer1->EditingEnabled = true;
        App().SetMouseCursor(MouseCursorShape::Standard);
        full->Close();
        Show();
    } catch (const std::exception&) {
        // Whatever went wrong, the window keeps its movie and the pointer comes back.
        if (full) {
            full->MoviePlayer1->SetMovie(nullptr);
            full->Close();
        }
        if (movie && !MoviePlayer1->Movie()) {
            MoviePlayer1->SetMovie(movie);
            MoviePlayer1->EditingEnabled = true;
        }
        App().SetMouseCursor(MouseCursorShape::Standard);
        Show();
    }
    return false;
}
