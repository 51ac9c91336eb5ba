/*
 * Builds playback from the movie's first sound track and first video track. Sound is tried only at
 * rate 1 and only when the start lies before the sound's end. The video part is always made, and
 * currentTime() and finished() are read from it alone.
 */
#include "MoviePlayback.h"

#include "Movie.h"
#include "internal/PlaybackSound.h"
#include "internal/PlaybackVideo.h"

#include <cmath>

namespace tillowen::movie {

MoviePlayback::MoviePlayback(const Movie& movie, TimeValue start, double rate, FrameCallback onFrame,
                             EndCallback onEnd) {
    auto sound = movie.soundTrack(1);
    if (sound && std::fabs(rate - 1.0) < 1e-9 && start < sound->duration()) {
        sound_ = std::make_unique<PlaybackSound>(*sound, start);
        // A sound part that could not start is dropped, so hasSound() then reports false.
        if (!sound_->playing()) {
            sound_.reset();
        }
    }
    auto video = movie.videoTrack(1);
    // With no video track a null pointer is passed. The end time is never earlier than the start,
    // even past the movie's end.
    video_ = std::make_unique<PlaybackVideo>(video.get(), start, std::max(start, movie.duration()),
                                             movie.timeScale(), rate, std::move(onFrame), std::move(onEnd));
}

MoviePlayback::~MoviePlayback() {
    video_.reset(); // stops the pictures first, then the sound
    sound_.reset();
}

TimeValue MoviePlayback::currentTime() const {
    return video_->currentTime();
}
bool MoviePlayback::finished() const {
    return video_->finished();
}

} // namespace tillowen::movie
