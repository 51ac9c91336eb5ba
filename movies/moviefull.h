#pragma once
// The full-screen view: a borderless black window over the first screen, above every other
// window and the desktop's panels, in which a movie plays scaled to the screen with its
// proportions kept. The first key, click or stop of playback ends it. Made and shown modally by
// the movie window's Full Screen command, which lends it the movie and closes it afterwards.
//
// Threads: the event loop's thread.

#include "platform/Framework.h"
#include "platform/framework/MoviePlayer.h"

class moviefull : public platform::Window {
public:
    // The open window, or a new one.
    static std::shared_ptr<moviefull> Instance();

    std::shared_ptr<platform::MoviePlayer> MoviePlayer1;

    void MoviePlayer1_Stop();
    bool MoviePlayer1_KeyDown(const std::string& key);
    bool Event_KeyDown(const std::string& key) override;
    bool Event_MouseDown(int x, int y) override;
    // Hides the window, which ends its modal run.
    void DoClose();

    // Where the picture of a movie of that size lies on a screen of that size: as large as the
    // screen allows with its proportions kept, centred. A movie without a picture (0 x 0) keeps
    // the player's design size.
    struct Placement {
        int Left, Top, Width, Height;
    };
    static Placement Fit(int movieWidth, int movieHeight, int screenWidth, int screenHeight);

    static constexpr int kDesignWidth = 297;
    static constexpr int kDesignHeight = 220;

protected:
    void Layout() override;
    void CreateControls() override;
};
