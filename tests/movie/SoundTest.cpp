// Sound: recorded PCM, merged into a recording, played faster and written resampled.
#include "MovieTestSupport.h"
#include "movie/Movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace tillowen::movie {
namespace {

using test::recordSound;
using test::run;

std::string probeAudio(const std::filesystem::path& file, const std::string& entries) {
    // ffprobe prints the chosen fields of the first audio stream on one comma-separated line, so
    // the expected values end in a newline.
    return run("ffprobe -v error -select_streams a:0 -show_entries stream=" + entries + " -of csv=p=0 '" +
               file.string() + "'");
}

// Frequency of the first channel of the file's sound, from its zero crossings.
double frequency(const std::filesystem::path& file, double& seconds) {
    // ffmpeg decodes the first audio stream, mixes it down to one channel and writes it to
    // standard output as raw signed 16-bit little-endian samples.
    const std::string pcm = run("ffmpeg -v error -i '" + file.string() + "' -map 0:a:0 -ac 1 -f s16le -");
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.data());
    // Each sample takes two bytes; an odd byte left at the end is dropped.
    const std::size_t n = pcm.size() / 2;
    int crossings = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // Counts sign changes. A sine crosses zero twice in each cycle, so 880 crossings in 1 s
        // give 440 Hz.
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    }
    // The length in seconds assumes 48000 samples a second, the rate the recorded sound is checked
    // to have.
    seconds = static_cast<double>(n) / 48000;
    return crossings / 2.0 / seconds;
}

TEST(MovieSound, RecordedPcmIsAPlainSoundTrack) {
    test::TempFolder dir;
    recordSound(dir / "scratch.mov", 1.0);
    EXPECT_EQ(probeAudio(dir / "scratch.mov", "codec_name,sample_rate,channels,duration"),
              "pcm_s16le,48000,2,1.000000\n");
    double seconds = 0;
    // The recorded sound is expected to be a 440 Hz tone, within 2 Hz.
    EXPECT_NEAR(frequency(dir / "scratch.mov", seconds), 440, 2);
}

// The recorder's merge: the scratch sound, cut to the video's length, added to the recording;
// the commit only appends to the recording's file.
TEST(MovieSound, MergeIntoRecordingCutsToTheVideoAndCommitsInPlace) {
    test::TempFolder dir;
    const auto file = dir / "rec.mov";
    auto movie = Movie::create(file);
    auto video = movie->newVideoTrack(64, 48, 10);
    for (int i = 0; i < 10; ++i) {
        video->appendPicture(test::testPicture(64, 48, i).view());
    }
    recordSound(dir / "scratch.mov", 1.5);
    auto scratch = Movie::open(dir / "scratch.mov");
    auto sound = movie->newSoundTrack();
    // Takes the shorter of the two tracks. Ten pictures at 10 a second last 1.0 s and the scratch
    // sound lasts 1.5 s, so d is 1.0 s, as checked below.
    const double d =
        std::min(scratch->soundTrack(1)->durationSeconds(), movie->videoTrack(1)->durationSeconds());
    sound->appendSoundTrackSegment(*scratch->soundTrack(1), 0.0, d);
    // The scratch movie is closed and its file deleted before the commit, so the merged sound must
    // not need the scratch file.
    scratch.reset();
    std::filesystem::remove(dir / "scratch.mov");

    struct stat before {};
    ::stat(file.c_str(), &before);
    movie->commitChanges();
    struct stat after {};
    ::stat(file.c_str(), &after);
    // An unchanged inode shows that the commit added to the existing file instead of writing a new
    // one in its place.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the recording was rewritten instead of completed";

    EXPECT_EQ(probeAudio(file, "duration"), "1.000000\n");
    EXPECT_EQ(
        run("ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of "
            "csv=p=0 '" +
            file.string() + "'"),
        "10\n");
}

TEST(MovieSound, FasterSegmentIsResampledWhenWritten) {
    test::TempFolder dir;
    auto movie = recordSound(dir / "s.mov", 1.0);
    // Scales the segment that starts at 0 and lasts 600 units down to 300 units.
    ASSERT_TRUE(movie->scaleSegment(0, 600, 300)); // twice as fast
    movie->flatten(dir / "fast.mov");
    double seconds = 0;
    // Written at half the length, the 440 Hz tone is resampled to 880 Hz and lasts 0.5 s.
    EXPECT_NEAR(frequency(dir / "fast.mov", seconds), 880, 4);
    EXPECT_NEAR(seconds, 0.5, 0.01);
}

} // namespace
} // namespace tillowen::movie
