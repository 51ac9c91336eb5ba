#pragma once

#include <cstdint>
#include <memory>

namespace tillowen::movie {

class Movie;
class Track;

// Integer handles for movies and tracks, as the program passes them around. A handle names its
// object only while it lives; afterwards lookups give null. Handles are never reused.
//
// Threads: any thread.
class MovieRegistry {
public:
    static std::int32_t add(const std::weak_ptr<Movie>& movie);
    static std::int32_t add(const std::weak_ptr<Track>& track);
    static void remove(std::int32_t handle);
    static std::shared_ptr<Movie> movie(std::int32_t handle);
    static std::shared_ptr<Track> track(std::int32_t handle);
};

} // namespace tillowen::movie
