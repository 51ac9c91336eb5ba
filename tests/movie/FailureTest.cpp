// The library's failure paths: frame rates that time no picture, compressors that are not there,
// movies that cannot be created and a disk that fills during a recording. Every movie left
// behind is read back with ffprobe and by the library.
#include "MovieTestSupport.h"
#include "movie/Movie.h"
#include "movie/MovieError.h"
#include "tests/support/DamagedMovies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tillowen::movie {
namespace {

using test::run;
using test::SmallDisk;

std::string probe(const std::filesystem::path& file, const std::string& what) {
    return run("ffprobe -v error " + what + " -of csv=p=0 '" + file.string() + "' 2>&1");
}

int countFrames(const std::filesystem::path& file) {
    const std::string out =
        probe(file, "-select_streams v:0 -count_frames -show_entries stream=nb_read_frames");
    return out.empty() ? 0 : std::atoi(out.c_str());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A video track for each rate the settings can hold: +0 makes an empty track that is still saved
// and read back; every other rate takes pictures, those that name no interval (-0 among them) at
// one a tick.
struct RateCase {
    const char* name;
    double fps;
    int pictures;   // appended; 0 where the track takes none
    double timedAt; // the rate the pictures get
};

class MovieFrameRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(MovieFrameRates, MakeAMovieThatIsSavedAndReadBack) {
    const RateCase c = GetParam();
    test::TempFolder dir;
    const auto file = dir / "rate.mov";
    {
        auto movie = Movie::create(file);
        auto track = movie->newVideoTrack(64, 48, c.fps);
        const auto picture = test::testPicture(64, 48, 1);
        if (c.pictures == 0) {
            EXPECT_EQ(track->frameRate(), 0);
            EXPECT_THROW(track->appendPicture(picture.view()), MovieError);
        } else {
            // What the recorder relies on: time scale / rate is one picture's duration.
            EXPECT_DOUBLE_EQ(track->frameRate(), c.timedAt);
            EXPECT_NEAR(static_cast<double>(movie->timeScale()) / track->frameRate(),
                        static_cast<double>(track->frameDuration()), 1e-6 * track->frameDuration());
            for (int i = 0; i < c.pictures; ++i) {
                track->appendPicture(picture.view());
            }
        }
        std::string error;
        ASSERT_TRUE(movie->commitChanges(error)) << error;
    }
    EXPECT_TRUE(contains(probe(file, "-show_entries format=format_name"), "mov"));
    EXPECT_EQ(countFrames(file), c.pictures);
    std::string error;
    auto reopened = Movie::open(file, error);
    ASSERT_TRUE(reopened) << error;
    if (c.pictures > 0) {
        EXPECT_NEAR(reopened->durationSeconds(), c.pictures / c.timedAt, 1e-6 * c.pictures / c.timedAt);
        EXPECT_TRUE(reopened->frameAt(0));
    } else {
        EXPECT_EQ(reopened->duration(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movie, MovieFrameRates,
    ::testing::Values(RateCase{"Zero", 0, 0, 0}, RateCase{"NegativeZero", -0.0, 3, 60},
                      RateCase{"Negative", -1, 3, 60},
                      RateCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 3, 60},
                      RateCase{"Infinite", std::numeric_limits<double>::infinity(), 3, 60},
                      RateCase{"MinusInfinite", -std::numeric_limits<double>::infinity(), 3, 60},
                      RateCase{"Tiny", 0.00001, 2, 0.00001}, RateCase{"Thirty", 30, 3, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A code from another machine's settings is refused at once, naming it; the track keeps the
// compressor it had and the recording stays good.
TEST(MovieCompressorCodes, UnknownCodeIsRefusedAtOnceAndTheTrackStaysUsable) {
    test::TempFolder dir;
    const auto file = dir / "x.mov";
    auto movie = Movie::create(file);
    auto track = movie->newVideoTrack(64, 48, 10);
    try {
        track->setCompression(FourCC("zzzz"), 50);
        FAIL() << "no error";
    } catch (const MovieError& e) {
        EXPECT_TRUE(contains(e.what(), "zzzz")) << e.what();
    }
    EXPECT_EQ(track->compressionType(), FourCC("mjpa"));
    track->appendPicture(test::testPicture(64, 48, 0).view());
    movie->commitChanges();
    EXPECT_EQ(probe(file, "-select_streams v:0 -show_entries stream=codec_tag_string"), "mjpa\n");
    EXPECT_EQ(countFrames(file), 1);
}

// CreateMovie where no movie can be made: the reason names the place and says what the system
// said, and no file is left behind.
struct RefusalCase {
    const char* name;
    const char* systemSays;
};

class MovieCreateRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MovieCreateRefused, SaysWhyAndLeavesNoFile) {
    const RefusalCase c = GetParam();
    test::TempFolder dir;
    std::filesystem::path file;
    std::filesystem::path named; // what the reason must name
    std::unique_ptr<SmallDisk> disk;
    const std::string kind = c.name;
    if (kind == "MissingFolder") {
        named = dir / "gone";
        file = named / "Quorvane.mov";
    } else if (kind == "FolderIsAFile") {
        named = dir / "plain";
        std::ofstream(named) << "x";
        file = named / "Quorvane.mov";
    } else if (kind == "ReadOnlyFolder") {
        // Root writes into a mode 555 folder anyway: a read-only file system refuses everyone.
        disk = std::make_unique<SmallDisk>(::geteuid() == 0 ? "size=1m,ro" : "size=1m");
        if (::geteuid() == 0 && !disk->mounted()) {
            GTEST_SKIP() << "mounting is not permitted here";
        }
        named = ::geteuid() == 0 ? disk->path() : dir.path();
        if (::geteuid() != 0) {
            std::filesystem::permissions(named, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
        }
        file = named / "Quorvane.mov";
    } else if (kind == "FullDisk") {
        disk = std::make_unique<SmallDisk>("size=1m");
        if (!disk->mounted()) {
            GTEST_SKIP() << "mounting is not permitted here";
        }
        std::ofstream fill(*disk / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        fill.close();
        named = *disk / "Quorvane.mov";
        file = named;
    }
    std::string error;
    try {
        Movie::create(file);
    } catch (const MovieError& e) {
        error = e.what();
    }
    if (kind == "ReadOnlyFolder" && ::geteuid() != 0) {
        std::filesystem::permissions(named, std::filesystem::perms::owner_all);
    }
    EXPECT_TRUE(contains(error, named.string())) << error;
    EXPECT_TRUE(contains(error, c.systemSays) ||
                (kind == "ReadOnlyFolder" && contains(error, "Permission denied")))
        << error;
    EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieCreateRefused,
                         ::testing::Values(RefusalCase{"MissingFolder", "No such file or directory"},
                                           RefusalCase{"FolderIsAFile", "Not a directory"},
                                           RefusalCase{"ReadOnlyFolder", "Read-only file system"},
                                           RefusalCase{"FullDisk", "No space left on device"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged file whose sound has no sample rate or whose media has no time scale: opening,
// decoding and saving it never divide by zero; it opens, or is refused with a message.
TEST(MovieDamagedTimes, NoSampleRateOrTimeScaleIsNeverDividedBy) {
    test::TempFolder dir;
    const auto good = dir / "good.mov";
    run("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a pcm_s16le -f mov '" + good.string() +
        "'");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The 16.16 sample rate of the 'sowt' description, and the time scale of 'mdhd'.
    const std::size_t sampleRate = bytes.find("sowt") + 4 + 6 + 2 + 2 + 2 + 4 + 2 + 2 + 2 + 2;
    const std::size_t timeScale = bytes.find("mdhd") + 4 + 4 + 4 + 4;
    ASSERT_LT(sampleRate, bytes.size());
    ASSERT_LT(timeScale, bytes.size());
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> damages = {
        {"rate", {sampleRate}}, {"scale", {timeScale}}, {"both", {sampleRate, timeScale}}};
    for (const auto& [name, fields] : damages) {
        std::string damaged = bytes;
        for (std::size_t at : fields) {
            damaged.replace(at, 4, std::string(4, '\0'));
        }
        const auto file = dir / (name + ".mov");
        std::ofstream(file, std::ios::binary) << damaged;
        std::string error;
        auto movie = Movie::open(file, error);
        if (!movie) {
            EXPECT_TRUE(contains(error, file.filename().string())) << name << ": " << error;
            continue;
        }
        EXPECT_GE(movie->duration(), 0) << name;
        std::string reason;
        if (!movie->flatten(dir / (name + "-copy.mov"), {}, reason)) {
            EXPECT_FALSE(reason.empty()) << name;
        }
    }
}

// Damaged and cut-short files: each opens with the samples it still holds and its copy keeps
// them, or it is refused saying what is wrong; none opens as an empty movie.
TEST(MovieDamagedFiles, OpenWithWhatCanBeReadOrSayWhatIsWrong) {
    test::TempFolder dir;
    const auto last = dir / "last.mov";
    const auto first = dir / "first.mov";
    run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i "
        "sine=frequency=440:duration=2 -c:v mjpeg -c:a pcm_s16le '" +
        last.string() + "' && ffmpeg -v error -i '" + last.string() + "' -c copy -movflags +faststart '" +
        first.string() + "'");
    const auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : testsupport::DamagedMovies(bytes(last), bytes(first))) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "damaged.mov";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        std::string error;
        auto movie = Movie::open(file, error);
        if (!c.says.empty()) {
            EXPECT_FALSE(movie);
            EXPECT_EQ(error, "\u201c" + file.string() + "\u201d: " + c.says);
            continue;
        }
        ASSERT_TRUE(movie) << error;
        // About half of the pictures and of the sound are left, and the copy holds them.
        EXPECT_GT(movie->durationSeconds(), 0.5);
        EXPECT_LT(movie->durationSeconds(), 1.5);
        const auto copy = dir / "copy.mov";
        ASSERT_TRUE(movie->flatten(copy, {}, error)) << error;
        EXPECT_EQ(countFrames(copy),
                  static_cast<int>(std::lround(movie->videoTrack(1)->durationSeconds() * 10)));
        EXPECT_NEAR(std::stod(probe(copy, "-show_entries format=duration")), movie->durationSeconds(), 0.05);
        EXPECT_EQ(probe(copy, "-show_entries stream=codec_type"), "video\naudio\n");
    }
    // A recording of ours ended by kill -9: its pictures are in the file, its header is not.
    const auto recording = dir / "recording.mov";
    auto movie = Movie::create(recording);
    auto track = movie->newVideoTrack(64, 48, 10);
    for (int i = 0; i < 3; ++i) {
        track->appendPicture(test::testPicture(64, 48, i).view());
    }
    movie->finishRecordings();
    const auto killed = dir / "killed.mov";
    std::filesystem::copy_file(recording, killed);
    std::string error;
    EXPECT_FALSE(Movie::open(killed, error));
    EXPECT_EQ(error, "\u201c" + killed.string() + "\u201d: the file ends early");
}

// Files whose tables place their pictures where no picture can be read: each opens with all its
// sound, says it lacks its pictures, and its copy holds what it holds; a header that ends only
// in its notes opens whole.
TEST(MovieDamagedFiles, OpenWithAllTheirSoundAndSayWhatTheyLack) {
    test::TempFolder dir;
    const auto mp4 = dir / "last.mp4";
    const auto fast = dir / "first.mp4";
    const auto mov = dir / "last.mov";
    run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i "
        "sine=frequency=440:duration=2 -c:v libx264 -g 100 -c:a aac '" +
        mp4.string() + "' && ffmpeg -v error -i '" + mp4.string() + "' -c copy -movflags +faststart '" +
        fast.string() + "' && ffmpeg -v error -i '" + mp4.string() + "' -c:v mjpeg -c:a pcm_s16le '" +
        mov.string() + "'");
    const auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : testsupport::MisplacedPictures(bytes(mp4), bytes(fast), bytes(mov))) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (c.name.rfind("header moved", 0) == 0 ? "damaged.mov" : "damaged.mp4");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        std::string error;
        auto movie = Movie::open(file, error);
        ASSERT_TRUE(movie) << error;
        EXPECT_EQ(movie->unreadPart(),
                  c.lacks.empty() ? "" : "\u201c" + file.string() + "\u201d: " + c.lacks);
        ASSERT_TRUE(movie->soundTrack(1));
        EXPECT_NEAR(movie->soundTrack(1)->durationSeconds(), 2.0, 0.05);
        EXPECT_EQ(!movie->videoTrack(1), !c.lacks.empty());
        const auto copy = dir / "copy.mov";
        ASSERT_TRUE(movie->flatten(copy, {}, error)) << error;
        EXPECT_EQ(probe(copy, "-show_entries stream=codec_type"),
                  c.lacks.empty() ? "video\naudio\n" : "audio\n");
        EXPECT_NEAR(std::stod(probe(copy, "-select_streams a -show_entries stream=duration")), 2.0, 0.05);
        if (c.lacks.empty()) {
            EXPECT_EQ(countFrames(copy), 20);
        }
        std::filesystem::remove(file);
    }
}

// Sample tables keep reordering offsets and durations in 32 bits: a file whose pictures are shown
// 7 hours after they are decoded (2^31 units of its 90 kHz clock) is refused with the reason,
// never opened with the times wrapped round.
TEST(MovieDamagedTimes, TimesBeyondThirtyTwoBitsAreRefusedNotWrapped) {
    test::TempFolder dir;
    const auto file = dir / "late.ts";
    run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=1 -vf setpts=N*25200/TB -fps_mode passthrough "
        "-frames:v 3 -c:v mpeg2video '" +
        file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string error;
    EXPECT_FALSE(Movie::open(file, error));
    EXPECT_TRUE(contains(error, "late.ts")) << error;
    EXPECT_TRUE(contains(error, "longer than a movie can time")) << error;
}

// The disk fills during a recording: appending stops with the system's reason, and the commit
// still writes a movie with every picture that reached the disk before. Large pictures followed
// by the recorder's sound merge, which no longer fits; and many tiny pictures each retimed to its
// own duration, whose sample table outgrows any fixed room kept for the header.
struct FullDiskCase {
    const char* name;
    int width;
    int height;
    bool mergeSound;
    bool retime;
};

class MovieFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(MovieFullDisk, KeepsThePicturesWrittenBeforeTheDiskFilled) {
    const FullDiskCase c = GetParam();
    SmallDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    }
    test::TempFolder dir;
    const auto file = disk / "Quorvane.mov";
    auto movie = Movie::create(file);
    auto track = movie->newVideoTrack(c.width, c.height, 10);
    track->setCompression(FourCC("raw "), 100); // 3 bytes a pixel: 4 MB are full in a moment
    const auto picture = test::testPicture(c.width, c.height, 1);
    constexpr int kMost = 100000;
    int appended = 0;
    std::string error;
    for (; appended < kMost; ++appended) {
        try {
            track->appendPicture(picture.view());
        } catch (const MovieError& e) {
            error = e.what();
            break;
        }
    }
    ASSERT_LT(appended, kMost) << "the disk never filled";
    EXPECT_TRUE(contains(error, "Cannot write")) << error;
    EXPECT_TRUE(contains(error, file.string())) << error;
    EXPECT_TRUE(contains(error, "No space left on device")) << error;
    // Appending stays stopped, with the same reason.
    try {
        track->appendPicture(picture.view());
        ADD_FAILURE() << "appended after the disk filled";
    } catch (const MovieError& e) {
        EXPECT_EQ(std::string(e.what()), error);
    }
    // As the recorder does: every appended picture ends at its capture time, here 1 to 3 ticks
    // after the one before.
    const TimeValue tick = movie->timeScale() / 60;
    if (c.retime) {
        TimeValue prev = 0;
        for (int i = 0; i < appended; ++i) {
            const TimeValue e = prev + tick * (1 + i % 3);
            track->scaleSegment(prev, track->frameDuration(), e - prev);
            prev = e;
        }
    }
    if (c.mergeSound) {
        auto scratch = test::recordSound(dir / "scratch.mov", 3.0);
        scratch = Movie::open(dir / "scratch.mov");
        movie->newSoundTrack()->appendSoundTrackSegment(*scratch->soundTrack(1), 0.0, 3.0);
    }

    std::string reason;
    std::string leftOut;
    ASSERT_TRUE(movie->commitChanges(reason, &leftOut)) << reason;
    // The sound that no longer fitted is told, with the system's reason, and is not in the file.
    if (c.mergeSound) {
        EXPECT_TRUE(contains(leftOut, "sound")) << leftOut;
        EXPECT_TRUE(contains(leftOut, "No space left on device")) << leftOut;
    } else {
        EXPECT_EQ(leftOut, "");
    }
    EXPECT_EQ(probe(file, "-show_entries stream=codec_type"), "video\n");
    const int frames = countFrames(file);
    // The pictures still queued for the encoder or inside its threads (up to 8) when the disk
    // filled are the only ones lost.
    EXPECT_GE(frames, appended - 5 - 8);
    EXPECT_LE(frames, appended);
    EXPECT_GT(frames, 5);
    auto reopened = Movie::open(file, reason);
    ASSERT_TRUE(reopened) << reason;
    TimeValue expected = 0;
    for (int i = 0; i < frames; ++i) {
        expected += c.retime ? tick * (1 + i % 3) : track->frameDuration();
    }
    EXPECT_NEAR(reopened->videoTrack(1)->durationSeconds(), movie->timeToSeconds(expected), 1e-6);
    EXPECT_TRUE(reopened->frameAt(reopened->duration() - 1));
    // The room kept for the header went back: the file ends at its header.
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_LE(st.st_blocks * 512, st.st_size + 4096);
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieFullDisk,
                         ::testing::Values(FullDiskCase{"LargePicturesThenSound", 320, 240, true, false},
                                           FullDiskCase{"ManyTinyPicturesRetimed", 8, 8, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording under way in a folder of its own at `file`, three pictures appended.
std::shared_ptr<Movie> RecordingOfThreePictures(const std::filesystem::path& file) {
    std::filesystem::create_directory(file.parent_path());
    auto movie = Movie::create(file);
    auto track = movie->newVideoTrack(64, 48, 10);
    for (int i = 0; i < 3; ++i) {
        track->appendPicture(test::testPicture(64, 48, i).view());
    }
    return movie;
}

// The recording's file, or its folder, deleted or replaced while the recording runs: the commit
// fails naming the movie, rather than saying it kept a file that no one can find.
TEST(MovieRecordingGone, CommitFailsNamingTheMovie) {
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {{"file deleted", "the file was deleted"},
                 {"file replaced", "the file was deleted"},
                 {"folder deleted", "its folder was deleted"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const auto file = dir / "folder" / "Quorvane.mov";
        auto movie = RecordingOfThreePictures(file);
        const std::string kind = c.name;
        if (kind == "folder deleted") {
            std::filesystem::remove_all(file.parent_path());
        } else {
            std::filesystem::remove(file);
            if (kind == "file replaced") {
                std::ofstream(file) << "another file";
            }
        }
        std::string error;
        EXPECT_FALSE(movie->commitChanges(error));
        EXPECT_TRUE(contains(error, file.string())) << error;
        EXPECT_TRUE(contains(error, c.says)) << error;
        if (kind == "file replaced") {
            EXPECT_EQ(test::run("cat '" + file.string() + "'"), "another file");
        }
    }
}

// The recording's file moved while the recording runs (its folder renamed, or the file renamed)
// and something new made under the old name: the movie is saved whole where the file is now, and
// the new file of the old name is left alone.
TEST(MovieRecordingMoved, IsSavedWhereItIsNow) {
    struct Case {
        const char* name;
        std::filesystem::path (*move)(const std::filesystem::path& file); // gives the new place
    } cases[] = {{"folder renamed",
                  [](const std::filesystem::path& file) {
                      const auto renamed = file.parent_path().parent_path() / "renamed";
                      std::filesystem::rename(file.parent_path(), renamed);
                      std::filesystem::create_directory(file.parent_path());
                      return renamed / file.filename();
                  }},
                 {"file renamed", [](const std::filesystem::path& file) {
                      const auto renamed = file.parent_path() / "Quorvane old.mov";
                      std::filesystem::rename(file, renamed);
                      std::ofstream(file) << "another file";
                      return renamed;
                  }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const auto file = dir / "folder" / "Quorvane.mov";
        auto movie = RecordingOfThreePictures(file);
        const auto now = c.move(file);
        std::string error;
        ASSERT_TRUE(movie->commitChanges(error)) << error;
        EXPECT_EQ(movie->path(), now);
        EXPECT_EQ(countFrames(now), 3);
        if (std::filesystem::exists(file)) {
            EXPECT_EQ(test::run("cat '" + file.string() + "'"), "another file");
        }
    }
}

} // namespace
} // namespace tillowen::movie
