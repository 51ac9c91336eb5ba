// Export speed: a 60 s 1280x720 movie as the export renders it (Motion JPEG A at the highest
// quality, 30 fps, 16-bit stereo sound) converted to MPEG-4 (H.264, AAC) by the movie library,
// beside the ffmpeg command line converting the same file with the same encoder settings. Prints
// both times, their ratio, the file sizes and each file's SSIM against the movie.
//   movie_bench_export [seconds] [rounds]
// With several rounds the two take turns and the fastest time of each counts.
#include "BenchSupport.h"
#include "movie/Movie.h"
#include "tests/support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tillowen::movie;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kFps = 30;

void makeMovie(const fs::path& file, double seconds) {
    auto movie = Movie::create(file);
    auto video = movie->newVideoTrack(kWidth, kHeight, kFps);
    video->setCompression(FourCC("mjpa"), 100);
    const int frames = static_cast<int>(seconds * kFps);
    for (int i = 0; i < frames; ++i) {
        video->appendPicture(bench::scrollingDesktop(kWidth, kHeight, i).view());
    }
    video->finishRecording();
    auto sound = movie->newSoundTrack(48000, 2);
    std::vector<std::int16_t> block(2 * 4800);
    for (int start = 0; start < static_cast<int>(seconds * 48000); start += 4800) {
        for (int i = 0; i < 4800; ++i) {
            const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * (start + i) / 48000.0));
            block[2 * static_cast<std::size_t>(i)] = block[2 * static_cast<std::size_t>(i) + 1] = v;
        }
        sound->appendSamples(block.data(), 4800);
    }
    movie->commitChanges();
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The mean SSIM of the file's pictures against the movie's, as ffmpeg measures it.
std::string ssim(const fs::path& file, const fs::path& reference) {
    const std::string out = testsupport::CommandOutput(
        "ffmpeg -nostats -i " + quoted(file) + " -i " + quoted(reference) +
        " -lavfi '[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]ssim' -f null - 2>&1 | "
        "grep -o 'All:[0-9.]*'");
    return out.empty() ? "?" : out.substr(4, out.find_first_of("\n") - 4);
}

// The first video stream's pixel format and level range.
std::string pictures(const fs::path& file) {
    std::string out = testsupport::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                 "stream=pix_fmt,color_range -of csv=p=0 " +
                                                 quoted(file));
    return out.substr(0, out.find('\n'));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::string folderPattern = (fs::temp_directory_path() / "tw-bench.XXXXXX").string();
    const fs::path folder = ::mkdtemp(folderPattern.data());
    const fs::path input = folder / "rendered.mov";
    makeMovie(input, seconds);
    std::printf("movie: %.0f s of %dx%d at %.0f fps, %.1f MB\n", seconds, kWidth, kHeight, kFps,
                static_cast<double>(fs::file_size(input)) / 1e6);

    const fs::path ours = folder / "ours.mp4";
    const fs::path theirs = folder / "ffmpeg.mp4";
    // The exporter's MPEG-4: H.264 at CRF 18 with the medium preset, AAC at 192 kb/s, the index first.
    const std::string command =
        "ffmpeg -v error -y -i " + quoted(input) +
        " -c:v libx264 -preset medium -crf 18 -c:a aac -b:a 192k -movflags +faststart " + quoted(theirs);
    double best = 1e9;
    double bestFfmpeg = 1e9;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        {
            auto movie = Movie::open(input);
            FlattenOptions options;
            options.format = "mp4";
            options.fastStart = true;
            movie->flatten(ours, options);
        }
        const double t = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
            return 1;
        }
        const double tf = bench::secondsSince(start);
        std::printf("round %d: tillowen %.2f s, ffmpeg %.2f s\n", round + 1, t, tf);
        best = std::min(best, t);
        bestFfmpeg = std::min(bestFfmpeg, tf);
    }
    std::printf("export to MPEG-4: tillowen %.2f s, ffmpeg %.2f s, ratio %.2f (aim <= 1.3)\n", best,
                bestFfmpeg, best / bestFfmpeg);
    std::printf("  sizes: tillowen %.1f MB, ffmpeg %.1f MB; SSIM against the movie: tillowen %s, ffmpeg %s\n",
                static_cast<double>(fs::file_size(ours)) / 1e6,
                static_cast<double>(fs::file_size(theirs)) / 1e6, ssim(ours, input).c_str(),
                ssim(theirs, input).c_str());
    std::printf("  pictures: tillowen %s, ffmpeg %s\n", pictures(ours).c_str(), pictures(theirs).c_str());
    fs::remove_all(folder);
    return 0;
}
