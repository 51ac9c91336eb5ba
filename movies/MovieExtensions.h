#pragma once
// The frame grabber of the export: one off-screen picture per movie, into which the movie draws
// the frame at the time asked for.
//
// Threads: the event loop's thread.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/QuickTime.h"

namespace MovieExtensions {

// The pictures, and each movie's index among them by movie handle; empty from the start and
// after InitGetMoviePicture.
inline std::vector<platform::PicturePtr> theFrames;
inline std::map<std::int32_t, std::size_t> theFrameIdx;

// The movie's picture at `time` (movie units). The same picture object for every call on one
// movie, redrawn by the next call: use it before fetching the next frame. The flag is unused.
platform::PicturePtr GetMoviePicture2(platform::EditableMovie& m, std::int32_t time, bool flag);
// Empties the cache, releasing its pictures.
void InitGetMoviePicture();

} // namespace MovieExtensions
