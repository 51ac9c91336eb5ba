// Peak memory while recording 1920x1080 at 30 fps for a number of minutes (default 10): sample
// data goes to disk as it is encoded and the picture queue is bounded, so it must stay flat.
//   movie_bench_memory [minutes]
#include "BenchSupport.h"
#include "movie/Movie.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace tillowen::movie;

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const auto pictures = bench::desktopPictures(1920, 1080, 8);
    std::string folderPattern = (std::filesystem::temp_directory_path() / "tw-bench.XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(folderPattern.data());
    const auto start = std::chrono::steady_clock::now();
    {
        auto movie = Movie::create(folder / "long.mov");
        auto track = movie->newVideoTrack(1920, 1080, 30);
        track->setCompression(FourCC("mjpa"), 75);
        std::printf("minute  peak RSS MB  file MB  elapsed s\n");
        for (int minute = 1; minute <= minutes; ++minute) {
            for (int i = 0; i < 30 * 60; ++i) {
                track->appendPicture(pictures[static_cast<std::size_t>(i % 8)].view());
            }
            std::printf("%6d  %11ld  %7.0f  %9.1f\n", minute, bench::maxRssKb() / 1024,
                        std::filesystem::file_size(folder / "long.mov") / 1e6, bench::secondsSince(start));
            std::fflush(stdout);
        }
        movie->commitChanges();
        std::printf("after commit: peak RSS %ld MB, %.1f s in all\n", bench::maxRssKb() / 1024,
                    bench::secondsSince(start));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
