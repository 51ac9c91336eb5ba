// Edit speed: the recorder's per-frame retiming of a 10-minute recording plus its commit, and cut
// and paste in a one-hour movie whose edit list has one segment per frame.
//   movie_bench_edits
#include "BenchSupport.h"
#include "movie/DirectCalls.h"
#include "movie/Movie.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace tillowen::movie;

namespace {

// A recording of `frames` tiny pictures at 30 fps, retimed to slightly uneven capture times
// (one ScaleMovieSegment per frame); returns the seconds the retiming took.
double recordAndRetime(const std::shared_ptr<Movie>& movie, int frames) {
    auto track = movie->newVideoTrack(16, 16, 30);
    const auto picture = bench::desktopPictures(16, 16, 1).front();
    for (int i = 0; i < frames; ++i) {
        track->appendPicture(picture.view());
    }
    track->finishRecording();
    const double ts = static_cast<double>(movie->timeScale());
    const double d = ts / track->frameRate();
    const auto start = std::chrono::steady_clock::now();
    double prev = 0;
    for (int i = 0; i < frames; ++i) {
        const int ticks = 2 * (i + 1) + (i % 3 == 0 ? 1 : 0); // 30 fps with some late frames
        const double e = ticks * ts / 60.0;
        direct::ScaleMovieSegment(movie->handle(), std::llround(prev), std::llround(d),
                                  std::llround(e - prev));
        prev = e;
    }
    return bench::secondsSince(start);
}

} // namespace

int main() {
    std::string folderPattern = (std::filesystem::temp_directory_path() / "tw-bench.XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(folderPattern.data());
    {
        auto movie = Movie::create(folder / "ten-minutes.mov");
        const double retime = recordAndRetime(movie, 18000);
        const auto start = std::chrono::steady_clock::now();
        movie->commitChanges();
        const double commit = bench::secondsSince(start);
        std::printf("18000 ScaleMovieSegment calls: %.3f s, commit: %.3f s, total %.3f s (aim < 2 s)\n",
                    retime, commit, retime + commit);
    }
    {
        auto movie = Movie::create(folder / "one-hour.mov");
        const double retime = recordAndRetime(movie, 108000);
        std::printf("one hour, 108000 segments: retiming %.3f s, %zu edits\n", retime,
                    movie->videoTrack(1)->editList().edits().size());
        const TimeValue minute = movie->timeScale() * 60;
        auto start = std::chrono::steady_clock::now();
        movie->setSelection({30 * minute, minute});
        movie->cut();
        const double cut = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        movie->setSelection({10 * minute, 0});
        movie->paste();
        const double paste = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        movie->undo();
        const double undo = bench::secondsSince(start);
        std::printf(
            "  cut 1 min at 30 min: %.1f ms, paste at 10 min: %.1f ms, undo: %.1f ms (aim < 50 ms each)\n",
            cut * 1e3, paste * 1e3, undo * 1e3);
        start = std::chrono::steady_clock::now();
        movie->commitChanges();
        std::printf("  save of the edited hour: %.2f s\n", bench::secondsSince(start));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
