// Append throughput of 1920x1080 BGRA pictures into Motion JPEG A at quality 75, beside the
// ffmpeg command line encoding the same pictures to the same kind of file (yuvj420p at the
// quantiser our quality 75 maps to, 9) with one thread and with its default threads. Both are
// compared by CPU time as well as wall time, and by what they hold: each output is decoded and
// compared with the pictures it was made from (PSNR over B, G, R), with its size.
//   movie_bench_append [frames]
#include "BenchSupport.h"
#include "movie/Movie.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace tillowen::movie;

namespace {

double cpuSeconds(int who) {
    rusage r{};
    getrusage(who, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// Mean PSNR in dB of the movie's pictures against the pictures they were made from.
double psnrOf(const std::filesystem::path& file, const std::vector<Frame>& sources, int frames) {
    auto movie = Movie::open(file);
    const TimeValue step = movie->timeScale() / 30;
    double sum = 0;
    int n = 0;
    for (int i = 0; i < frames && i < 16; ++i) {
        auto f = movie->frameAt(step * i + step / 2);
        if (!f) {
            continue;
        }
        const Frame& src = sources[static_cast<std::size_t>(i) % sources.size()];
        double se = 0;
        long count = 0;
        for (int y = 0; y < std::min(f->height, src.height); ++y) {
            for (int x = 0; x < std::min(f->width, src.width); ++x) {
                for (int k = 0; k < 3; ++k) {
                    const double d = f->pixels[static_cast<std::size_t>(y) * f->stride + x * 4 + k] -
                                     src.pixels[static_cast<std::size_t>(y) * src.stride + x * 4 + k];
                    se += d * d;
                    ++count;
                }
            }
        }
        sum += 10 * std::log10(255.0 * 255.0 / std::max(se / count, 1e-9));
        ++n;
    }
    return n ? sum / n : 0;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    bool ok = true;
};

Run command(const std::string& line) {
    const double c0 = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    Run r;
    r.ok = std::system(line.c_str()) == 0;
    r.wall = bench::secondsSince(start);
    r.cpu = cpuSeconds(RUSAGE_CHILDREN) - c0;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int distinct = 8;
    const auto pictures = bench::desktopPictures(1920, 1080, distinct);
    std::string folderPattern = (std::filesystem::temp_directory_path() / "tw-bench.XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(folderPattern.data());

    Run ours;
    {
        const double c0 = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        auto movie = Movie::create(folder / "ours.mov");
        auto track = movie->newVideoTrack(1920, 1080, 30);
        track->setCompression(FourCC("mjpa"), 75);
        for (int i = 0; i < frames; ++i) {
            track->appendPicture(pictures[static_cast<std::size_t>(i % distinct)].view());
        }
        movie->commitChanges();
        ours.wall = bench::secondsSince(start);
        ours.cpu = cpuSeconds(RUSAGE_SELF) - c0;
    }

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

    // The same pictures for the command line: the distinct ones looped.
    {
        std::ofstream raw(folder / "frames.raw", std::ios::binary);
        for (const auto& p : pictures) {
            raw.write(reinterpret_cast<const char*>(p.pixels.data()),
                      static_cast<std::streamsize>(p.pixels.size()));
        }
    }
    const auto cli = [&](const std::string& threads, const std::string& out) {
        return command("ffmpeg -v error -y -stream_loop " + std::to_string(frames / distinct + 1) +
                       " -f rawvideo -pix_fmt bgra -s 1920x1080 -framerate 30 -i '" +
                       (folder / "frames.raw").string() + "' -frames:v " + std::to_string(frames) +
                       " -c:v mjpeg -tag:v mjpa " + threads + " -q:v 9 -pix_fmt yuvj420p '" +
                       (folder / out).string() + "'");
    };
    const Run one = cli("-threads 1", "cli1.mov");
    const Run many = cli("", "cli.mov");

    const auto size = [&](const char* name) {
        std::error_code ec;
        const auto s = std::filesystem::file_size(folder / name, ec);
        return ec ? 0.0 : static_cast<double>(s) / 1e6;
    };
    std::printf("append 1920x1080 mjpa q75, %d frames (ours: 1 encoder thread)\n", frames);
    std::printf("  %-24s %9s %9s %10s %10s %8s %8s\n", "", "frames/s", "wall s", "CPU s", "CPU ms/fr", "MB",
                "PSNR dB");
    const auto row = [&](const char* name, const Run& r, const char* file) {
        std::printf("  %-24s %9.1f %9.2f %10.2f %10.2f %8.1f %8.2f%s\n", name, frames / r.wall, r.wall, r.cpu,
                    1000 * r.cpu / frames, size(file), r.ok ? psnrOf(folder / file, pictures, frames) : 0.0,
                    r.ok ? "" : "  [ffmpeg failed]");
    };
    row("library", ours, "ours.mov");
    row("ffmpeg -threads 1", one, "cli1.mov");
    row("ffmpeg, default threads", many, "cli.mov");
    std::printf("  CPU per frame, library / ffmpeg -threads 1: %.2f (aim 0.6 or less)\n", ours.cpu / one.cpu);
    std::printf("  wall time, ffmpeg default threads / library: %.2f\n", many.wall / ours.wall);
    std::printf("  read back    : open %.3f s, %d pictures at %.1f frames/s (decoded to BGRA)\n", openSeconds,
                read, read / reading);
    std::printf("  peak memory  : %ld MB\n", bench::maxRssKb() / 1024);
    std::filesystem::remove_all(folder);
    return 0;
}
