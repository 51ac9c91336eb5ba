#pragma once

#include "Ffmpeg.h"
#include "TrackOutput.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tillowen::movie {

// Writes a movie's samples in a format whose codecs differ from the movie's own, decoding every
// sample and encoding it again: "mp4" (H.264 and AAC), "webm" (VP8 and Vorbis), "gif" (animated
// GIF, pictures only), "wav" (sound only) and "png" (one PNG picture per frame, in the folder
// `output`). The first video track and the first sound track that have
// samples are written; the others are left out. Pictures that fall in the same unit of the new
// file's time base (a hundredth of a second in a GIF) share it: the later one is shown.
//
// Threads: the caller's thread; `progress` is called on it with the fraction done and abandons the
// conversion (MovieError "Cancelled") when it returns true.
class Transcoder {
public:
    // The movie's tracks as MovieWriter reads them out, each with its pictures' common step, and
    // the movie's duration in seconds.
    struct Source {
        std::vector<OutputTrack>& tracks;
        double seconds = 0;
    };

    static bool handles(const std::string& format);
    // `name`: the name `output` is given once written; the picture sequence's pictures are named
    // after it, without a ".png" of its own, and numbered from 1 ("Clip_00001.png").
    static void convert(const Source& source, const std::filesystem::path& output, const std::string& format,
                        const std::function<bool(double)>& progress, const std::string& name);
};

} // namespace tillowen::movie
