#pragma once

#include "Ffmpeg.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tillowen::movie {

class TrackOutput;

// Writes a movie's samples in a format whose codecs differ from the movie's own, decoding every
// sample and encoding it again: "mp4" (H.264 and AAC), "webm" (VP8 and Vorbis), "gif" (animated
// GIF, pictures only), "wav" (sound only) and "png" (one PNG picture per frame, in the folder
// `output`, which must not exist yet). The first video track and the first sound track that have
// samples are written; the others are left out.
//
// Threads: the caller's thread; `progress` is called on it with the fraction done and abandons the
// conversion (MovieError "Cancelled") when it returns true.
class Transcoder {
public:
    // The movie's tracks as MovieWriter reads them out, each with its pictures' common step in
    // seconds ({0, 1} where there is none), and the movie's duration in seconds.
    struct Source {
        std::vector<std::unique_ptr<TrackOutput>>& tracks;
        const std::vector<AVRational>& frameSteps;
        double seconds = 0;
    };

    static bool handles(const std::string& format);
    static void convert(const Source& source, const std::filesystem::path& output, const std::string& format,
                        const std::function<bool(double)>& progress);
};

} // namespace tillowen::movie
