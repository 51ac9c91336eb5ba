#pragma once
// A movie player: the movie's picture above a 16-pixel controller bar with a play/pause button
// and a position bar that shows the selection. A click on the bar moves the position; a drag with
// Shift held selects a stretch (while editing is enabled). Space plays and stops. Sound plays
// through the movie library's playback (PulseAudio); the picture is scaled to the player.
//
// Threads: every member runs on the event loop. While the movie plays, its pictures are decoded
// on the playback's own thread and handed back to the event loop, where PlayEvent and StopEvent
// are raised too.

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/Control.h"
#include "platform/framework/QuickTime.h"

namespace platform {

class MoviePlayer : public Control {
public:
    static constexpr int kControllerHeight = 16;

    MoviePlayer(Window& owner, std::string name, int index = -1);
    ~MoviePlayer() override;

    // The movie shown; setting it stops playback and shows the picture at the movie's position.
    EditableMoviePtr Movie() const { return movie_; }
    void SetMovie(EditableMoviePtr movie);

    // Whether selecting on the bar and the editing methods work.
    bool EditingEnabled = false;
    // Whether the controller bar is shown; it takes the bottom 16 pixels of the player.
    bool ControllerVisible() const;
    void SetControllerVisible(bool visible);

    // The movie's selection and position, in seconds. Setting the position stops playback.
    double SelStart() const;
    void SetSelStart(double seconds);
    double SelLength() const;
    void SetSelLength(double seconds);
    double Position() const;
    void SetPosition(double seconds);

    bool IsPlaying() const;
    // Plays from the position, or from the start when the position is at the end.
    void Play();
    void Stop();

    // Editing over the selection, as EditableMovie does it; each stops playback first and moves
    // the position to the start of what is left selected. Nothing happens while editing is not
    // enabled or there is no movie.
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    void Trim();
    void Undo();

    // Events.
    std::function<void()> PlayEvent; // playback started
    std::function<void()> StopEvent; // playback stopped: by Stop, the bar, or at the movie's end
    // A key typed while the player has the focus; true consumes it. Space is the player's own
    // only when this gives false.
    std::function<bool(const std::string& key)> KeyDown;

    struct Impl;

private:
    void Edit(void (EditableMovie::*operation)());

    EditableMoviePtr movie_;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
