#pragma once

#include "EditList.h"

#include <cstdint>
#include <string>

// The movie and track calls the program makes directly, on integer handles (Movie::handle(),
// Track::handle()); each does what the QuickTime call of the same name does. A handle that names
// nothing gives an error result (or 0) and changes nothing.
//
// Threads: the event loop's thread.
namespace tillowen::movie::direct {

using Handle = std::int32_t;
using ResultCode = std::int32_t;

inline constexpr ResultCode kNoErr = 0;
inline constexpr ResultCode kParamErr = -50;
inline constexpr ResultCode kInvalidTrack = -2009;
inline constexpr ResultCode kInvalidMovie = -2010;

// Inserts [sourceIn, sourceIn + sourceDuration) of the source track (its movie's time) into the
// destination track at destinationIn (the destination movie's time).
ResultCode InsertTrackSegment(Handle sourceTrack, Handle destinationTrack, TimeValue sourceIn,
                              TimeValue sourceDuration, TimeValue destinationIn);
std::int64_t GetMovieTimeScale(Handle movie);
TimeValue GetMovieDuration(Handle movie);
// Includes the track's offset, like all track durations.
TimeValue GetTrackDuration(Handle track);
void SetMovieTimeValue(Handle movie, TimeValue time);
ResultCode ScaleMovieSegment(Handle movie, TimeValue start, TimeValue oldDuration, TimeValue newDuration);
TimeValue GetTrackOffset(Handle track);
// Sets the offset (the empty time before the track's first edit); does not add to it.
void SetTrackOffset(Handle track, TimeValue offset);
ResultCode CopyTrackSettings(Handle sourceTrack, Handle destinationTrack);
// An empty track like the source track in the destination movie; 0 when that fails. The data
// reference is accepted for its shape only: samples always go into the destination movie.
Handle AddEmptyTrackToMovie(Handle sourceTrack, Handle destinationMovie, std::int32_t dataReference,
                            const std::string& dataReferenceType);
// The box from left, top, right, bottom; each coordinate keeps its low 16 bits (signed).
void SetMovieBox(Handle movie, int left, int top, int right, int bottom);

// A four-character text packed with its first character in the most significant byte.
std::uint32_t PackFourCharCode(const std::string& text);

} // namespace tillowen::movie::direct
