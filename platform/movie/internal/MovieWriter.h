#pragma once

#include "Ffmpeg.h"
#include "MovieTypes.h"
#include "TrackOutput.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tillowen::movie {

class DataFile;
class Movie;
class InPlaceIo;

// Writes a movie as a QuickTime file through FFmpeg's muxer: video samples copied with their new
// durations (or decoded and encoded again where a copy cannot show the edits), sound rendered to
// PCM along its edit list.
//
// Threads: the caller's thread.
class MovieWriter {
public:
    explicit MovieWriter(const Movie& movie);
    ~MovieWriter();

    // Writes a complete file at `path` (replacing whatever is there), which will be renamed to
    // `finalName` (a picture sequence's pictures are named after it; when empty, after `path`).
    void write(const std::filesystem::path& path, const FlattenOptions& options,
               const std::string& finalName = {});
    // For a recording: when the file already holds the recorded pictures in order right after
    // the header, only the rest (sound, movie header) is added to it. Returns false, having
    // changed nothing, when the file is not laid out that way. When the rest does not fit (a
    // full disk), the pictures are kept alone with their header, and `leftOut` (when given) says
    // what was left out and why. Throws MovieError when even that cannot be written.
    bool commitInPlace(DataFile& file, std::int64_t dataStart, std::string* leftOut = nullptr);
    // Writes the file header of a new recording; returns where sample data starts.
    static std::int64_t writeRecordingHeader(DataFile& file);

private:
    // The outputs of the movie's tracks, each with its shortest whole picture step. A movie whose
    // tracks are all empty gives its tracks without samples. For a QuickTime file, pictures it
    // cannot hold as they are are encoded again (with `options.compressor` when installed).
    std::vector<OutputTrack> makeOutputs(const FlattenOptions& options = {}) const;
    bool writeInPlace(DataFile& file, std::int64_t dataStart, std::vector<OutputTrack>& outputs);

    const Movie& movie_;
};

} // namespace tillowen::movie
