#include "MovieRegistry.h"

#include <mutex>
#include <unordered_map>

namespace tillowen::movie {
namespace {

struct Entries {
    std::mutex mutex;
    std::int32_t next = 1;
    std::unordered_map<std::int32_t, std::weak_ptr<Movie>> movies;
    std::unordered_map<std::int32_t, std::weak_ptr<Track>> tracks;
};

Entries& entries() {
    static Entries e;
    return e;
}

} // namespace

std::int32_t MovieRegistry::add(const std::weak_ptr<Movie>& movie) {
    Entries& e = entries();
    std::lock_guard lock(e.mutex);
    const std::int32_t h = e.next++;
    e.movies[h] = movie;
    return h;
}

std::int32_t MovieRegistry::add(const std::weak_ptr<Track>& track) {
    Entries& e = entries();
    std::lock_guard lock(e.mutex);
    const std::int32_t h = e.next++;
    e.tracks[h] = track;
    return h;
}

void MovieRegistry::remove(std::int32_t handle) {
    Entries& e = entries();
    std::lock_guard lock(e.mutex);
    e.movies.erase(handle);
    e.tracks.erase(handle);
}

std::shared_ptr<Movie> MovieRegistry::movie(std::int32_t handle) {
    Entries& e = entries();
    std::lock_guard lock(e.mutex);
    auto it = e.movies.find(handle);
    return it == e.movies.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Track> MovieRegistry::track(std::int32_t handle) {
    Entries& e = entries();
    std::lock_guard lock(e.mutex);
    auto it = e.tracks.find(handle);
    return it == e.tracks.end() ? nullptr : it->second.lock();
}

} // namespace tillowen::movie
