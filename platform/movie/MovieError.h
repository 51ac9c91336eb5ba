#pragma once

#include <stdexcept>
#include <string>

namespace tillowen::movie {

// Every failure of the movie library, with a message fit to show the user.
class MovieError : public std::runtime_error {
public:
    explicit MovieError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tillowen::movie
