#include "movies/moviefull.h"

using namespace platform;

std::shared_ptr<moviefull> moviefull::Instance() {
    return ImplicitInstance<moviefull>();
}

void moviefull::Layout() {
    WindowDesign d;
    d.Title = "Full Screen";
    d.Width = 297;
    d.Height = 220;
    // No frame, above the panels too, and the keyboard its own: nothing but the movie is seen.
    d.Frame = WindowFrame::Overlay;
    d.CloseBox = false;
    d.MinimizeBox = false;
    d.ZoomBox = false;
    d.Resizable = false;
    d.HasBackColor = true;
    d.BackColor = RGB(0, 0, 0);
    d.Visible = false; // the opener places it and shows it modally
    ApplyDesign(d);
}

void moviefull::CreateControls() {
    MoviePlayer1 = AddControl<MoviePlayer>("MoviePlayer1");
    MoviePlayer1->SetBounds(0, 0, kDesignWidth, kDesignHeight);
    MoviePlayer1->LockLeft = MoviePlayer1->LockTop = MoviePlayer1->LockRight = MoviePlayer1->LockBottom =
        false;
    MoviePlayer1->SetControllerVisible(false);
    // The player takes no clicks or keys of its own here: they reach the window, so that a click
    // on the picture ends the view as a click on the black around it does.
    MoviePlayer1->SetEnabled(false);
    MoviePlayer1->StopEvent = [this] { MoviePlayer1_Stop(); };
    MoviePlayer1->KeyDown = [this](const std::string& key) { return MoviePlayer1_KeyDown(key); };
}

void moviefull::MoviePlayer1_Stop() {
    DoClose();
}

bool moviefull::MoviePlayer1_KeyDown(const std::string&) {
    DoClose();
    return false;
}

bool moviefull::Event_KeyDown(const std::string&) {
    DoClose();
    return false;
}

bool moviefull::Event_MouseDown(int, int) {
    DoClose();
    return false;
}

void moviefull::DoClose() {
    Hide();
}

moviefull::Placement moviefull::Fit(int movieWidth, int movieHeight, int screenWidth, int screenHeight) {
    const double vw = movieWidth, vh = movieHeight, W = screenWidth, H = screenHeight;
    int width = kDesignWidth, height = kDesignHeight;
    if (movieWidth > 0 || movieHeight > 0) {
        // As wide as the screen; then, where that is too tall, as high as the screen. A square
        // picture on a square screen fills it.
        if (vh <= vw || W < (vw / vh) * H) {
            width = screenWidth;
            height = ToInteger((vh / vw) * W);
        }
        if (vw < vh || H < (vh / vw) * W) {
            height = screenHeight;
            width = ToInteger((vw / vh) * H);
        }
    }
    return Placement{ToInteger(W / 2.0 - width / 2.0), ToInteger(H / 2.0 - height / 2.0), width, height};
}
