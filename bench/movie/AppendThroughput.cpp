// Append throughput of 1920x1080 BGRA pictures into Motion JPEG A at quality 75, beside the
// ffmpeg command line encoding the same pictures with one thread.
//   movie_bench_append [frames]
#include "BenchSupport.h"
#include "movie/Movie.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tillowen::movie;

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int distinct = 8;
    const auto pictures = bench::desktopPictures(1920, 1080, distinct);
    std::string folderPattern = (std::filesystem::temp_directory_path() / "tw-bench.XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(folderPattern.data());

    const auto start = std::chrono::steady_clock::now();
    {
        auto movie = Movie::create(folder / "ours.mov");
        auto track = movie->newVideoTrack(1920, 1080, 30);
        track->setCompression(FourCC("mjpa"), 75);
        for (int i = 0; i < frames; ++i) {
            track->appendPicture(pictures[static_cast<std::size_t>(i % distinct)].view());
        }
        movie->commitChanges();
    }
    const double ours = bench::secondsSince(start);

    // Reading the recording back picture by picture, as the player and the export do.
    const auto readStart = std::chrono::steady_clock::now();
    int read = 0;
    double openSeconds = 0;
    {
        auto movie = Movie::open(folder / "ours.mov");
        openSeconds = bench::secondsSince(readStart);
        const TimeValue step = movie->timeScale() / 30;
        for (TimeValue t = 0; t < movie->duration(); t += step) {
            read += movie->frameAt(t) ? 1 : 0;
        }
    }
    const double reading = bench::secondsSince(readStart);

    // The same pictures for the command line: the distinct ones looped. Quality 75 is the
    // quantiser 9 in our mapping.
    {
        std::ofstream raw(folder / "frames.raw", std::ios::binary);
        for (const auto& p : pictures) {
            raw.write(reinterpret_cast<const char*>(p.pixels.data()),
                      static_cast<std::streamsize>(p.pixels.size()));
        }
    }
    const std::string command = "ffmpeg -v error -y -stream_loop " + std::to_string(frames / distinct + 1) +
                                " -f rawvideo -pix_fmt bgra -s 1920x1080 -framerate 30 -i '" +
                                (folder / "frames.raw").string() + "' -frames:v " + std::to_string(frames) +
                                " -c:v mjpeg -threads 1 -q:v 9 -pix_fmt yuvj420p '" +
                                (folder / "cli.mov").string() + "'";
    const auto cliStart = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double cli = bench::secondsSince(cliStart);

    const auto oursSize = std::filesystem::file_size(folder / "ours.mov");
    const auto cliSize = rc == 0 ? std::filesystem::file_size(folder / "cli.mov") : 0;
    std::printf("append 1920x1080 mjpa q75, %d frames\n", frames);
    std::printf("  library      : %7.1f frames/s  (%.2f s, %.1f MB)\n", frames / ours, ours, oursSize / 1e6);
    std::printf("  ffmpeg -threads 1: %7.1f frames/s  (%.2f s, %.1f MB)%s\n", frames / cli, cli,
                cliSize / 1e6, rc == 0 ? "" : "  [ffmpeg failed]");
    std::printf("  ratio        : %.2fx (aim 1.5x)\n", cli / ours);
    std::printf("  read back    : open %.3f s, %d pictures at %.1f frames/s (decoded to BGRA)\n", openSeconds,
                read, read / reading);
    std::printf("  peak memory  : %ld MB\n", bench::maxRssKb() / 1024);
    std::filesystem::remove_all(folder);
    return 0;
}
