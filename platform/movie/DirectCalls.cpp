/*
 * Resolves each integer handle through MovieRegistry to a movie or track object and forwards the
 * call to that object. A handle that names nothing returns an error code or 0, or does nothing for
 * the void calls, so a stale handle never reaches an object. Results are mapped to the
 * QuickTime-style codes declared in the header.
 */
#include "DirectCalls.h"

#include "FourCC.h"
#include "Movie.h"
#include "MovieRegistry.h"

namespace tillowen::movie::direct {

ResultCode InsertTrackSegment(Handle sourceTrack, Handle destinationTrack, TimeValue sourceIn,
                              TimeValue sourceDuration, TimeValue destinationIn) {
    auto source = MovieRegistry::track(sourceTrack);
    auto destination = MovieRegistry::track(destinationTrack);
    // Either handle failing to resolve gives kInvalidTrack before any argument is checked.
    if (!source || !destination) {
        return kInvalidTrack;
    }
    // Tracks of different media types, or any negative time, are refused before anything changes.
    if (source->mediaType() != destination->mediaType() || sourceIn < 0 || sourceDuration < 0 ||
        destinationIn < 0) {
        return kParamErr;
    }
    destination->insertSegment(*source, sourceIn, sourceDuration, destinationIn);
    return kNoErr;
}

std::int64_t GetMovieTimeScale(Handle movie) {
    auto m = MovieRegistry::movie(movie);
    return m ? m->timeScale() : 0;
}

TimeValue GetMovieDuration(Handle movie) {
    auto m = MovieRegistry::movie(movie);
    return m ? m->duration() : 0;
}

TimeValue GetTrackDuration(Handle track) {
    auto t = MovieRegistry::track(track);
    return t ? t->duration() : 0;
}

void SetMovieTimeValue(Handle movie, TimeValue time) {
    if (auto m = MovieRegistry::movie(movie)) {
        m->setCurrentTime(time);
    }
}

ResultCode ScaleMovieSegment(Handle movie, TimeValue start, TimeValue oldDuration, TimeValue newDuration) {
    auto m = MovieRegistry::movie(movie);
    if (!m) {
        return kInvalidMovie;
    }
    // A retiming that the movie refuses comes back as kParamErr.
    return m->scaleSegment(start, oldDuration, newDuration) ? kNoErr : kParamErr;
}

TimeValue GetTrackOffset(Handle track) {
    auto t = MovieRegistry::track(track);
    return t ? t->offset() : 0;
}

void SetTrackOffset(Handle track, TimeValue offset) {
    if (auto t = MovieRegistry::track(track)) {
        t->setOffset(offset);
    }
}

ResultCode CopyTrackSettings(Handle sourceTrack, Handle destinationTrack) {
    auto source = MovieRegistry::track(sourceTrack);
    auto destination = MovieRegistry::track(destinationTrack);
    if (!source || !destination) {
        return kInvalidTrack;
    }
    destination->copySettingsFrom(*source);
    return kNoErr;
}

Handle AddEmptyTrackToMovie(Handle sourceTrack, Handle destinationMovie, std::int32_t dataReference,
                            const std::string& dataReferenceType) {
    (void)dataReference;
    (void)dataReferenceType;
    auto source = MovieRegistry::track(sourceTrack);
    auto destination = MovieRegistry::movie(destinationMovie);
    if (!source || !destination) {
        return 0;
    }
    // The new track's own handle is returned, for later direct calls.
    return destination->addEmptyTrack(*source)->handle();
}

void SetMovieBox(Handle movie, int left, int top, int right, int bottom) {
    auto m = MovieRegistry::movie(movie);
    if (!m) {
        return;
    }
    // Keeps the low 16 bits as a signed value: 70000 becomes 4464, and 40000 becomes -25536.
    auto low16 = [](int v) { return static_cast<int>(static_cast<std::int16_t>(v & 0xffff)); };
    m->setBox(MovieBox{low16(left), low16(top), low16(right), low16(bottom)});
}

std::uint32_t PackFourCharCode(const std::string& text) {
    // FourCC keeps the first four characters and pads shorter text with spaces.
    return FourCC(text).code;
}

} // namespace tillowen::movie::direct
