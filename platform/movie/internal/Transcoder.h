#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tillowen::movie {

// Converts a QuickTime file written by MovieWriter into a format whose codecs differ from the
// movie's own, decoding every sample and encoding it again: "mp4" (H.264 and AAC), "webm" (VP8 and
// Vorbis), "gif" (animated GIF, pictures only), "wav" (sound only) and "png" (one PNG picture per
// frame, in the folder `output`, which must not exist yet).
//
// Threads: the caller's thread; `progress` is called on it with the fraction done and abandons the
// conversion (MovieError "Cancelled") when it returns true.
class Transcoder {
public:
    static bool handles(const std::string& format);
    static void convert(const std::filesystem::path& input, const std::filesystem::path& output,
                        const std::string& format, const std::function<bool(double)>& progress);
};

} // namespace tillowen::movie
