#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"

using namespace platform;

namespace Quorvane_Module {

namespace {
// Only the visibility changes: the windows keep their place, size and movie.
void SetMovieWindowsVisible(bool visible) {
    for (int i = WindowCount() - 1; i >= 0; --i) {
        if (auto w = std::dynamic_pointer_cast<MovieW>(WindowAt(i))) {
            w->SetVisible(visible);
        }
    }
}
} // namespace

void HideMovieWindows() {
    SetMovieWindowsVisible(false);
}
void ShowMovieWindows() {
    SetMovieWindowsVisible(true);
}

} // namespace Quorvane_Module
