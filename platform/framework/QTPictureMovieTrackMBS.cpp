/*
 * Wraps a video track of a movie for the picture-by-picture recorder: CreateTrack checks the
 * settings and the compressor, makes the track and sets its compression; AddPicture appends
 * through it; CloseTrack waits for the track to finish and drops it. The object holds at most one
 * track at a time, and every failure leaves its reason in lastError_ rather than throwing.
 */
#include "platform/framework/QTPictureMovieTrackMBS.h"

#include <algorithm>
#include <exception>

#include "movie/Compressors.h"
#include "movie/Movie.h"
#include "movie/Track.h"
#include "platform/framework/QuickTime.h"

namespace platform {

QTPictureMovieTrackMBS::QTPictureMovieTrackMBS() = default;

QTPictureMovieTrackMBS::~QTPictureMovieTrackMBS() {
    CloseTrack();
}

bool QTPictureMovieTrackMBS::CreateTrack(EditableMovie& movie, int width, int height) {
    // A second CreateTrack while a track is held is refused here, as is a zero or negative size or
    // frame duration.
    if (track_ || width <= 0 || height <= 0 || FrameDuration <= 0) {
        lastError_ = "Cannot make a video track of that size or frame duration";
        return false;
    }
    if (!tillowen::movie::Compressors::isAvailable(tillowen::movie::FourCC(CompressionCodec))) {
        // Refused before the movie gets a track that could never hold a picture.
        lastError_ = "Unknown compressor '" + CompressionCodec + "'";
        return false;
    }
    try {
        // The time scale is only set on a movie with nothing in it yet, so tracks already there
        // keep their timing.
        if (movie.movie().duration() == 0 && TimeScale > 0) {
            movie.movie().setTimeScale(TimeScale);
        }
        // The rate is the inverse of the frame duration: the default 1/30 second gives 30 pictures
        // a second.
        track_ = movie.NewVideoTrack(width, height, 1.0 / FrameDuration);
        if (!track_) {
            lastError_ = "Cannot make a video track";
            return false;
        }
        track_->SetCompressionType(CompressionCodec);
        // Quality is clamped to 0..1023 and mapped onto the track's 0..100: 512 gives 512 * 100 /
        // 1023, about 50.05.
        track_->SetCompressionQuality(std::clamp(Quality, 0, 1023) * 100.0 / 1023.0);
        // Read back from the track, so Width and Height report the size the track really has.
        width_ = track_->track().width();
        height_ = track_->track().height();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        // Dropped so that the guard above does not refuse a later CreateTrack.
        track_.reset();
        return false;
    }
}

bool QTPictureMovieTrackMBS::AddPicture(const Picture& picture) {
    if (!track_) {
        lastError_ = "No track";
        return false;
    }
    try {
        track_->AppendPicture(picture);
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

bool QTPictureMovieTrackMBS::CloseTrack() {
    if (!track_) {
        return true;
    }
    bool finished = true;
    try {
        track_->track().finishRecording();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        finished = false;
    }
    // Released even when finishing failed, so AddPicture then fails with "No track".
    track_.reset();
    return finished;
}

} // namespace platform
