/*
 * Holds the scrap in one function-local static pointer. set replaces, and so releases, the
 * previous movie; get shares ownership of it.
 */
#include "MovieScrap.h"

#include "Movie.h"

namespace tillowen::movie {
namespace {

std::shared_ptr<Movie>& slot() {
    static std::shared_ptr<Movie> scrap;
    return scrap;
}

} // namespace

void MovieScrap::set(std::shared_ptr<Movie> movie) {
    slot() = std::move(movie);
}
std::shared_ptr<Movie> MovieScrap::get() {
    return slot();
}
void MovieScrap::clear() {
    slot().reset();
}

} // namespace tillowen::movie
