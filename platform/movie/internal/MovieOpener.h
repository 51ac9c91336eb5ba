#pragma once

#include <filesystem>
#include <memory>

namespace tillowen::movie {

class Movie;

// Reads a file with FFmpeg into a movie: one track per video or sound stream, with a sample table
// built by reading the packets once. QuickTime and MPEG-4 files are read in place; the samples
// of other containers are copied once into a scratch file beside the temporary folder.
class MovieOpener {
public:
    static std::shared_ptr<Movie> open(const std::filesystem::path& path);

private:
    class Opening; // one file being read, job by job
    // Video tracks none of whose pictures can be read go; the movie opens with what is left (its
    // sound) and says what it lacks. A movie left with nothing is refused.
    static void dropUnreadablePictures(Movie& movie, const std::filesystem::path& path);
};

} // namespace tillowen::movie
