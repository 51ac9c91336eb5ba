#pragma once

#include <memory>

namespace tillowen::movie {

class Movie;

// The movie clipboard shared by every movie of the program: Copy and Cut put a movie here,
// Paste inserts it.
//
// Threads: the event loop's thread only.
class MovieScrap {
public:
    static void set(std::shared_ptr<Movie> movie);
    static std::shared_ptr<Movie> get();
    static void clear();
};

} // namespace tillowen::movie
