#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tillowen::movie {

// Every failure of the movie library, with a message fit to show the user.
class MovieError : public std::runtime_error {
public:
    explicit MovieError(const std::string& message) : std::runtime_error(message) {}

    // A failure on a file, short enough for a message box: what failed, which file, and what the
    // system said ("Cannot write “/home/a/Quorvane.mov”: No space left on device").
    static MovieError aboutFile(const std::string& what, const std::filesystem::path& file,
                                const std::string& cause) {
        return MovieError(what + " \u201c" + file.string() + "\u201d: " + cause);
    }
};

} // namespace tillowen::movie
