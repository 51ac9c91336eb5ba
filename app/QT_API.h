#pragma once
// Movie and track operations that the framework's movie classes do not offer, each doing what
// the movie call of the same name does. Movies and tracks are the 32-bit handles the framework
// hands out (EditableMovie::Handle, QTTrack::Handle); the module never owns them. Times are
// 32-bit values in the movie's time scale; results are the call's result code (0 for success),
// which callers may ignore.
//
// Threads: the event loop's thread.

#include <cstdint>
#include <string>

namespace QT_API {

std::int32_t InsertTrackSegment(std::int32_t sourceTrack, std::int32_t destinationTrack,
                                std::int32_t sourceStart, std::int32_t sourceDuration,
                                std::int32_t destinationStart);
std::int32_t GetMovieTimeScale(std::int32_t movie);
std::int32_t GetMovieDuration(std::int32_t movie);
std::int32_t GetTrackDuration(std::int32_t track);
void SetMovieTimeValue(std::int32_t movie, std::int32_t time);
std::int32_t ScaleMovieSegment(std::int32_t movie, std::int32_t start, std::int32_t oldDuration,
                               std::int32_t newDuration);
std::int32_t GetTrackOffset(std::int32_t track);
void setTrackOffset(std::int32_t track, std::int32_t offset);
std::int32_t CopyTrackSettings(std::int32_t sourceTrack, std::int32_t destinationTrack);
// An empty track like the source track in the destination movie, or 0 when none could be made.
// The data-reference type is four characters ("alis").
std::int32_t AddEmptyTrackToMovie(std::int32_t sourceTrack, std::int32_t destinationMovie,
                                  std::int32_t dataReference, const std::string& dataReferenceType);
// Note the order: left, top, right, bottom. Each coordinate keeps its low 16 bits.
void SetMovieBox(std::int32_t movie, int left, int top, int right, int bottom);

// The 32-bit code of a four-character text, its first character in the most significant byte.
std::uint32_t PackFourCharCode(const std::string& text);

} // namespace QT_API
