/*
 * Thin wrappers over the direct movie calls for code that works only with 32-bit handles and
 * times. Each function forwards its arguments unchanged to the call of the same name. The four
 * getters of time scale, durations and track offset pass the 64-bit result through To32. Every
 * other call's result code is returned exactly as the direct call gives it.
 */
#include "app/QT_API.h"

#include <algorithm>
#include <limits>

#include "platform/QuickTime.h"

namespace direct = tillowen::movie::direct;

namespace QT_API {

namespace {
// The library keeps 64-bit times; callers get them saturated to 32 bits.
std::int32_t To32(std::int64_t value) {
    // Out-of-range times saturate rather than wrap: a duration of 5,000,000,000 becomes
    // 2,147,483,647, and anything below -2,147,483,648 becomes that minimum.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
} // namespace

std::int32_t InsertTrackSegment(std::int32_t sourceTrack, std::int32_t destinationTrack,
                                std::int32_t sourceStart, std::int32_t sourceDuration,
                                std::int32_t destinationStart) {
    // The four times widen implicitly to the direct call's types; no clamping is needed going in.
    return direct::InsertTrackSegment(sourceTrack, destinationTrack, sourceStart, sourceDuration,
                                      destinationStart);
}

std::int32_t GetMovieTimeScale(std::int32_t movie) {
    // A time scale above the 32-bit range would come back as the maximum, not as a wrapped
    // negative number.
    return To32(direct::GetMovieTimeScale(movie));
}
std::int32_t GetMovieDuration(std::int32_t movie) {
    return To32(direct::GetMovieDuration(movie));
}
std::int32_t GetTrackDuration(std::int32_t track) {
    return To32(direct::GetTrackDuration(track));
}
void SetMovieTimeValue(std::int32_t movie, std::int32_t time) {
    direct::SetMovieTimeValue(movie, time);
}

std::int32_t ScaleMovieSegment(std::int32_t movie, std::int32_t start, std::int32_t oldDuration,
                               std::int32_t newDuration) {
    // The segment starting at start and lasting oldDuration is stretched or squeezed to
    // newDuration, and the result code comes back unchanged.
    return direct::ScaleMovieSegment(movie, start, oldDuration, newDuration);
}

std::int32_t GetTrackOffset(std::int32_t track) {
    return To32(direct::GetTrackOffset(track));
}
// The 32-bit offset is passed straight through, so a value read by GetTrackOffset after saturation
// writes back the clamped value.
void setTrackOffset(std::int32_t track, std::int32_t offset) {
    direct::SetTrackOffset(track, offset);
}

std::int32_t CopyTrackSettings(std::int32_t sourceTrack, std::int32_t destinationTrack) {
    return direct::CopyTrackSettings(sourceTrack, destinationTrack);
}

std::int32_t AddEmptyTrackToMovie(std::int32_t sourceTrack, std::int32_t destinationMovie,
                                  std::int32_t dataReference, const std::string& dataReferenceType) {
    // A failed call leaves the new track null: 0.
    return direct::AddEmptyTrackToMovie(sourceTrack, destinationMovie, dataReference, dataReferenceType);
}

void SetMovieBox(std::int32_t movie, int left, int top, int right, int bottom) {
    direct::SetMovieBox(movie, left, top, right, bottom);
}

std::uint32_t PackFourCharCode(const std::string& text) {
    return direct::PackFourCharCode(text);
}

} // namespace QT_API
