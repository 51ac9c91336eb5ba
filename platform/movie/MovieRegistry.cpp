/*
 * Keeps one process-wide table from integer handles to weak references of movies and tracks. Every
 * call holds the lock for its whole body. A lookup gives null both for a handle it never held and
 * for one whose object has died.
 */
#include "MovieRegistry.h"

#include "common/Guarded.h"

#include <unordered_map>

namespace tillowen::movie {
namespace {

struct Entries {
    // One counter serves both maps, so a movie and a track never share a handle. Counting starts
    // at 1, so 0 is never handed out.
    std::int32_t next = 1;
    std::unordered_map<std::int32_t, std::weak_ptr<Movie>> movies;
    std::unordered_map<std::int32_t, std::weak_ptr<Track>> tracks;
};

// Every thread may look handles up.
platform::common::Guarded<Entries>& entries() {
    static platform::common::Guarded<Entries> e;
    return e;
}

} // namespace

std::int32_t MovieRegistry::add(const std::weak_ptr<Movie>& movie) {
    auto e = entries().Lock();
    const std::int32_t h = e->next++;
    e->movies[h] = movie;
    return h;
}

std::int32_t MovieRegistry::add(const std::weak_ptr<Track>& track) {
    auto e = entries().Lock();
    const std::int32_t h = e->next++;
    e->tracks[h] = track;
    return h;
}

// Erases from both maps, since the handle may name either kind. An unknown handle is simply
// ignored.
void MovieRegistry::remove(std::int32_t handle) {
    auto e = entries().Lock();
    e->movies.erase(handle);
    e->tracks.erase(handle);
}

std::shared_ptr<Movie> MovieRegistry::movie(std::int32_t handle) {
    auto e = entries().Lock();
    auto it = e->movies.find(handle);
    return it == e->movies.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Track> MovieRegistry::track(std::int32_t handle) {
    auto e = entries().Lock();
    auto it = e->tracks.find(handle);
    return it == e->tracks.end() ? nullptr : it->second.lock();
}

} // namespace tillowen::movie
