/*
 * Holds a track's edit list and the medias its edits point into by index, and performs the track's
 * editing and recording. Inserting a segment copies the source's edits, rescales them to this
 * movie's time scale and remaps their media indexes. Recording video hands pictures to an encoder
 * and appends one edit per picture. Recording sound writes PCM straight to the movie's recording
 * file and rebuilds one edit over all of it. When finishing the encoder fails, the edits are cut
 * back to the pictures that reached the file.
 */
#include "Track.h"

#include "Compressors.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "MovieRegistry.h"
#include "internal/CodecDescription.h"
#include "internal/DataFile.h"
#include "internal/RecordingEncoder.h"
#include "internal/TimeArithmetic.h"

#include <algorithm>
#include <cmath>

namespace tillowen::movie {

Track::Track(std::weak_ptr<Movie> movie, FourCC mediaType) : movie_(std::move(movie)), type_(mediaType) {}

Track::~Track() {
    MovieRegistry::remove(handle_);
}

bool Track::isVideo() const {
    return type_ == kVideoMedia;
}
bool Track::isSound() const {
    return type_ == kSoundMedia;
}

int Track::addMedia(const std::shared_ptr<Media>& media) {
    // Medias are matched by pointer, so the same shared media is stored once and every edit over
    // it gets one index.
    for (std::size_t i = 0; i < medias_.size(); ++i) {
        if (medias_[i] == media) {
            return static_cast<int>(i);
        }
    }
    medias_.push_back(media);
    // Only the first media of a video track that has no size yet sets the size; later medias leave
    // it alone.
    if (isVideo() && width_ == 0) {
        setDimensions(media->width(), media->height());
    }
    return static_cast<int>(medias_.size() - 1);
}

double Track::durationSeconds() const {
    auto m = movie();
    return m ? m->timeToSeconds(duration()) : 0.0;
}

double Track::pictureRate() const {
    if (frameRate_ > 0 || !isVideo()) {
        return frameRate_;
    }
    // Only the first media with samples and a positive span counts. For example, 300 samples over
    // 7500 units at time scale 600 give 300 * 600 / 7500 = 24 pictures a second.
    for (const auto& media : medias_) {
        const std::int64_t span = media->endTime() - media->startTime();
        if (media->sampleCount() > 0 && span > 0) {
            return static_cast<double>(media->sampleCount()) * static_cast<double>(media->timeScale()) /
                   static_cast<double>(span);
        }
    }
    return 0;
}

void Track::setDimensions(int width, int height) {
    width_ = width;
    height_ = height;
}

void Track::copySettingsFrom(const Track& other) {
    width_ = other.width_;
    height_ = other.height_;
    volume_ = other.volume_;
}

void Track::insertSegment(const Track& source, TimeValue sourceStart, TimeValue sourceDuration,
                          TimeValue at) {
    // An empty or negative length, or a negative position, inserts nothing.
    if (sourceDuration <= 0 || at < 0) {
        return;
    }
    EditList list;
    for (const Edit& e : source.editList().extract(sourceStart, sourceDuration)) {
        list.append(e);
    }
    auto from = source.movie();
    auto to = movie();
    if (from && to) {
        // The edits move from the source movie's time scale to this one. If either movie is gone,
        // the times are kept as they are.
        list.rescale(from->timeScale(), to->timeScale());
    }
    std::vector<Edit> edits = list.edits();
    // Edits are read from a copy because addMedia pushes into medias_, which would disturb a
    // vector being read when the source is this track.
    const auto sourceMedias = source.medias(); // source may be this track
    for (Edit& e : edits) {
        if (!e.empty()) {
            // Each non-empty edit is remapped from the source's media list to this track's, adding
            // the media when it is new. Empty edits keep their index.
            e.mediaIndex = addMedia(sourceMedias[static_cast<std::size_t>(e.mediaIndex)]);
        }
    }
    edits_.insert(at, edits);
    edits_.dropTrailingEmpty();
}

void Track::initRecordingVideo(int width, int height, double fps, TimeValue frameDuration) {
    setDimensions(width, height);
    recordingVideo_ = true;
    // A frame duration of zero or less leaves the rate at 0, which appendPicture then refuses.
    frameRate_ = frameDuration > 0 ? fps : 0;
    frameDuration_ = frameDuration;
}

void Track::setCompression(FourCC codec, double quality) {
    // A code from elsewhere (another machine's settings) is refused now, while the track is still
    // whole, rather than at the first picture with an unreadable file left behind.
    if (!Compressors::isAvailable(codec)) {
        throw MovieError("Unknown compressor '" + codec.text() + "'");
    }
    codec_ = codec;
    // The availability check runs before any assignment, so a throw changes nothing. A NaN quality
    // keeps the old quality; any other is clamped, so 150 becomes 100.
    quality_ = std::isnan(quality) ? quality_ : std::clamp(quality, 0.0, 100.0);
}

void Track::appendPicture(const FrameView& picture) {
    appendPicture(picture, nullptr);
}

void Track::appendPicture(const FrameView& picture, std::shared_ptr<const void> owner) {
    if (!isVideo() || !recordingVideo_) {
        throw MovieError("Pictures can only be appended to a new video track");
    }
    if (frameDuration_ <= 0) {
        throw MovieError("A video track without a frame rate takes no pictures");
    }
    auto m = movie();
    if (!m || !m->recordingFile()) {
        throw MovieError("The movie has no file to record into");
    }
    // A new encoder is made for the first picture, and again after finishRecording has released
    // the previous one. Each encoder brings a new media.
    if (!encoder_) {
        encoder_ = std::make_unique<RecordingEncoder>(m->recordingFile(), codec_, quality_, width_, height_,
                                                      m->timeScale(), frameDuration_);
        framesAppended_ = 0; // a new media: its samples start at media time 0
    }
    const int mediaIndex = addMedia(encoder_->media());
    encoder_->push(picture, std::move(owner));
    // Each picture adds one edit whose media time starts at framesAppended_ * frameDuration_. With
    // 20 units a picture, the third picture starts at media time 40. Media and movie share a time
    // scale here, because the encoder was given the movie's time scale.
    edits_.append(Edit{frameDuration_, framesAppended_ * frameDuration_, frameDuration_, mediaIndex});
    ++framesAppended_;
}

void Track::finishRecording() {
    if (!encoder_) {
        return;
    }
    // encoder_ is emptied before finish runs, so the track stops recording even if finish throws,
    // and a later picture starts a fresh encoder.
    auto encoder = std::move(encoder_);
    try {
        encoder->finish();
    } catch (const MovieError&) {
        // The edits are trimmed to what reached the file, and then the same error is rethrown.
        keepEncodedPictures(*encoder->media());
        throw;
    }
}

void Track::keepEncodedPictures(const Media& media) {
    // After a failure the pictures still queued never reached the file: the track ends with
    // the last picture that did.
    const TimeValue mediaEnd = static_cast<TimeValue>(media.sampleCount()) * frameDuration_;
    TimeValue start = 0;
    for (const Edit& e : edits_.edits()) {
        if (!e.empty() && medias_[static_cast<std::size_t>(e.mediaIndex)].get() == &media &&
            e.mediaTime + e.mediaDuration > mediaEnd) {
            // Keeps the share of the first overrunning edit that lies before the media's end. With
            // mediaEnd 50 and an edit of duration 20 over media time 40 to 60, kept is 20 * 10 /
            // 20 = 10. An edit starting at or past the end keeps nothing.
            const TimeValue kept = e.mediaTime >= mediaEnd || e.mediaDuration <= 0
                                       ? 0
                                       : static_cast<TimeValue>(static_cast<double>(e.duration) *
                                                                static_cast<double>(mediaEnd - e.mediaTime) /
                                                                static_cast<double>(e.mediaDuration));
            // Everything from the cut to the track's end goes, including any later edits on other
            // medias. That is why the first overrunning edit is the only one handled.
            edits_.remove(start + kept, edits_.duration() - (start + kept));
            return;
        }
        start += e.duration;
    }
}

void Track::initRecordingSound(int sampleRate, int channels) {
    // Bad formats are refused before any field changes: zero or negative rates or channel counts,
    // and more than 8 channels.
    if (sampleRate <= 0 || channels <= 0 || channels > 8) {
        throw MovieError("Unsupported sound format");
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
}

void Track::appendSamples(const std::int16_t* interleaved, std::size_t frames) {
    if (!isSound() || sampleRate_ <= 0) {
        throw MovieError("Samples can only be appended to a new sound track");
    }
    auto m = movie();
    if (!m || !m->recordingFile()) {
        throw MovieError("The movie has no file to record into");
    }
    // Zero frames return only after the checks, so they create neither the media nor an edit.
    if (frames == 0) {
        return;
    }
    // The first samples create the track's only media: PCM whose time scale is the sample rate,
    // stored in the movie's recording file.
    if (medias_.empty()) {
        ff::ParametersPtr p = ff::makeParameters();
        ff::setPcmS16(p.get(), sampleRate_, channels_);
        auto codec = std::make_shared<const CodecDescription>(p.get());
        medias_.push_back(std::make_shared<Media>(kSoundMedia, sampleRate_, codec, m->recordingFile()));
    }
    // Each value takes two bytes. For example, 1024 stereo frames are 4096 bytes.
    const std::size_t bytes = frames * static_cast<std::size_t>(channels_) * 2;
    const std::int64_t pos =
        m->recordingFile()->append(reinterpret_cast<const std::uint8_t*>(interleaved), bytes);
    Sample s;
    s.position = pos;
    s.dts = soundFrames_;
    s.size = static_cast<std::int32_t>(bytes);
    s.duration = static_cast<std::int32_t>(frames);
    s.sync = true;
    medias_.front()->appendSample(s);
    soundFrames_ += static_cast<std::int64_t>(frames);
    // The recorded sound is one edit over all of it at its own rate.
    const TimeValue movieTime = mulDivTruncated(soundFrames_, m->timeScale(), sampleRate_);
    edits_ = EditList();
    edits_.append(Edit{movieTime, 0, soundFrames_, 0});
}

void Track::deleteSegment(TimeValue start, TimeValue duration) {
    const auto movie = this->movie();
    if (isSound() && movie && duration > 0) {
        // Sound played at its own speed is cut on its own clock: the sample that starts each side
        // of the cut is the one the movie time falls nearest, counted from where the edit starts
        // in the movie, not from a share of the edit that earlier cuts have rounded.
        const std::int64_t movieScale = movie->timeScale();
        // At both ends of the cut, this callback gives the media time for movie time t in an edit
        // that starts at editStart. Returning nullopt leaves that edit's split to the edit list
        // itself.
        edits_.split(start, start + duration,
                     [&](const Edit& e, TimeValue editStart, TimeValue t) -> std::optional<TimeValue> {
                         if (e.empty() || e.mediaIndex >= static_cast<int>(medias_.size())) {
                             return std::nullopt;
                         }
                         const std::int64_t mediaScale =
                             medias_[static_cast<std::size_t>(e.mediaIndex)]->timeScale();
                         // The lengths are cross-multiplied in 128 bits so that large durations
                         // times scales cannot overflow. An edit counts as played at its own speed
                         // when the two products differ by at most the larger scale. For example,
                         // 48000 frames at 48000 against 600 units at 600 give 0.
                         const __int128 apart = static_cast<__int128>(e.mediaDuration) * movieScale -
                                                static_cast<__int128>(e.duration) * mediaScale;
                         if ((apart < 0 ? -apart : apart) > std::max(movieScale, mediaScale)) {
                             return std::nullopt; // played faster or slower
                         }
                         // t and editStart are converted separately, each from the movie's own
                         // start. With scales 600 and 48000, editStart 600 and t 900, this gives
                         // mediaTime + 72000 - 48000 = mediaTime + 24000.
                         return e.mediaTime + mulDiv(t, mediaScale, movieScale) -
                                mulDiv(editStart, mediaScale, movieScale);
                     });
    }
    // Other tracks, and sound tracks whose movie is gone, go straight to the plain removal.
    edits_.remove(start, duration);
}

void Track::appendSoundTrackSegment(const Track& source, double startSeconds, double durationSeconds) {
    auto from = source.movie();
    if (!from) {
        throw MovieError("The source sound track has no movie");
    }
    // The seconds are converted in the source movie's time scale, and insertSegment then rescales
    // them. The stretch lands at this track's present end.
    insertSegment(source, from->secondsToTime(startSeconds), from->secondsToTime(durationSeconds),
                  duration());
}

} // namespace tillowen::movie
