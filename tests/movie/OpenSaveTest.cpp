// Opening files made by the ffmpeg command line, editing them and writing them back.
#include "MovieTestSupport.h"
#include "movie/Media.h"
#include "movie/Movie.h"
#include "movie/MovieError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace tillowen::movie {
namespace {

using test::run;

struct StreamInfo {
    std::string type;
    double duration = 0;
    int frames = 0;
};

std::vector<StreamInfo> probe(const std::filesystem::path& file) {
    std::vector<StreamInfo> out;
    for (const auto& line : test::lines(run("ffprobe -v error -count_frames -show_entries "
                                            "stream=codec_type,duration,nb_read_frames -of csv=p=0 '" +
                                            file.string() + "'"))) {
        StreamInfo s;
        char type[32] = {};
        if (std::sscanf(line.c_str(), "%31[^,],%lf,%d", type, &s.duration, &s.frames) >= 2) {
            s.type = type;
            out.push_back(s);
        }
    }
    return out;
}

bool samePixels(const Frame& a, const Frame& b) {
    return a.width == b.width && a.pixels == b.pixels;
}

class MovieOpened : public ::testing::Test {
protected:
    void SetUp() override {
        source = dir / "source.mov";
        make(source, "-c:v mjpeg -c:a pcm_s16le");
    }
    void make(const std::filesystem::path& file, const std::string& codecs) {
        run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i sine=frequency=440 -t "
            "2 " +
            codecs + " '" + file.string() + "'");
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    TimeValue at(const Movie& m, double seconds) { return m.secondsToTime(seconds); }

    test::TempFolder dir;
    std::filesystem::path source;
};

TEST_F(MovieOpened, HasItsSizeDurationAndTracks) {
    auto movie = Movie::open(source);
    EXPECT_EQ(movie->baseWidth(), 320);
    EXPECT_EQ(movie->baseHeight(), 240);
    EXPECT_NEAR(movie->durationSeconds(), 2.0, 0.03);
    EXPECT_EQ(movie->trackCount(), 2);
    ASSERT_TRUE(movie->videoTrack(1));
    ASSERT_TRUE(movie->soundTrack(1));
    EXPECT_FALSE(movie->videoTrack(2));
    EXPECT_EQ(movie->soundTrack(1)->medias().front()->sampleRate(), 44100);
    EXPECT_NE(movie->handle(), movie->videoTrack(1)->handle());
}

TEST_F(MovieOpened, FilesThatAreNoMoviesAreRefusedWithAMessage) {
    const auto text = dir / "notes.mov";
    std::ofstream(text) << "just some text, not a movie\n";
    std::string random(4096, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) {
        random[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    std::ofstream(dir / "random.mp4", std::ios::binary) << random;
    std::ofstream(dir / "seven.mov", std::ios::binary) << "1234567";
    for (const auto& file : {text, dir / "random.mp4", dir / "seven.mov"}) {
        std::string error;
        EXPECT_FALSE(Movie::open(file, error)) << file;
        EXPECT_EQ(error, "\u201c" + file.string() + "\u201d: it is not a movie file");
    }
    std::string error;
    EXPECT_FALSE(Movie::open(dir / "missing.mov", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_THROW(Movie::open(text), MovieError);
}

// A file cut short (a copy that stopped) is refused as one that ends early, not as a failing
// disk; cut after its header it opens with what it holds.
TEST_F(MovieOpened, FilesCutShortSayTheyEndEarly) {
    for (const std::string name : {"x.mkv", "x.mov"}) {
        const auto whole = dir / name;
        make(whole, "-c:v mjpeg -c:a pcm_s16le");
        std::string bytes;
        {
            std::ifstream in(whole, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto cut = dir / ("cut-" + name);
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 100);
        std::string error;
        EXPECT_FALSE(Movie::open(cut, error)) << name;
        EXPECT_EQ(error.find("Input/output error"), std::string::npos) << error;
        if (name == "x.mkv") {
            EXPECT_EQ(error, "\u201c" + cut.string() + "\u201d: the file ends early");
        }
    }
    const auto mkv = dir / "x.mkv";
    const auto half = dir / "half.mkv";
    std::filesystem::copy_file(mkv, half);
    std::filesystem::resize_file(half, std::filesystem::file_size(mkv) / 2);
    auto movie = Movie::open(half);
    ASSERT_TRUE(movie->videoTrack(1));
    EXPECT_GT(movie->videoTrack(1)->duration(), 0);
}

TEST_F(MovieOpened, CutThenSaveMakesTheFileShorterByTheCut) {
    auto movie = Movie::open(source);
    const auto frameAfterCut = movie->frameAt(at(*movie, 1.05));
    movie->setSelection({at(*movie, 0.5), at(*movie, 0.5)});
    movie->cut();
    EXPECT_NEAR(movie->durationSeconds(), 1.5, 0.03);
    movie->commitChanges();

    const auto streams = probe(source);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].frames, 15);
    EXPECT_NEAR(streams[0].duration, 1.5, 0.01);
    EXPECT_NEAR(streams[1].duration, 1.5, 0.03);

    auto reopened = Movie::open(source);
    EXPECT_NEAR(reopened->durationSeconds(), 1.5, 0.03);
    const auto shown = reopened->frameAt(at(*reopened, 0.55));
    ASSERT_TRUE(shown && frameAfterCut);
    EXPECT_TRUE(samePixels(*shown, *frameAfterCut)) << "the cut is not exact to the frame";
}

TEST_F(MovieOpened, PasteInsertsTheScrapAndUndoTogglesIt) {
    auto movie = Movie::open(source);
    const TimeValue full = movie->duration();
    const auto first = movie->frameAt(0);
    movie->setSelection({0, at(*movie, 0.5)});
    movie->copy();
    movie->setSelection({at(*movie, 1.0), 0});
    movie->paste();
    EXPECT_EQ(movie->duration(), full + at(*movie, 0.5));
    EXPECT_EQ(movie->soundTrack(1)->duration(), movie->duration());
    EXPECT_TRUE(samePixels(*movie->frameAt(at(*movie, 1.0)), *first));
    movie->undo();
    EXPECT_EQ(movie->duration(), full);
    movie->undo(); // undoing the undo puts the paste back
    EXPECT_EQ(movie->duration(), full + at(*movie, 0.5));

    movie->setSelection({at(*movie, 0.5), at(*movie, 1.0)});
    movie->trim();
    EXPECT_EQ(movie->duration(), at(*movie, 1.0));
    EXPECT_EQ(movie->selection().start, 0);
}

TEST_F(MovieOpened, FlattenedCopyWorksWithoutItsSource) {
    const auto copy = dir / "copy.mov";
    {
        auto movie = Movie::open(source);
        movie->setSelection({at(*movie, 0.2), at(*movie, 0.3)});
        movie->clear();
        const mode_t mask = ::umask(027);
        movie->flatten(copy, FlattenOptions{true});
        // The new file takes the user's mask, which saving leaves as it was.
        EXPECT_EQ(::umask(mask), 027u);
    }
    EXPECT_EQ(std::filesystem::status(copy).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    std::filesystem::remove(source);
    const auto streams = probe(copy);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].frames, 17);
    auto reopened = Movie::open(copy);
    EXPECT_NEAR(reopened->durationSeconds(), 1.7, 0.03);
    EXPECT_TRUE(reopened->frameAt(at(*reopened, 1.6)));
}

TEST_F(MovieOpened, SaveAsOntoItsOwnFileKeepsItReadable) {
    auto movie = Movie::open(source);
    movie->setSelection({0, at(*movie, 1.0)});
    movie->cut();
    movie->flatten(source, FlattenOptions{true});
    EXPECT_EQ(probe(source).at(0).frames, 10);
    // The open movie still reads its samples after its file was replaced.
    EXPECT_TRUE(movie->frameAt(at(*movie, 0.5)));
    movie->undo();
    movie->flatten(dir / "again.mov");
    EXPECT_EQ(probe(dir / "again.mov").at(0).frames, 20);
    // The undo brought back what the file held before; saved, the file holds it again.
    movie->commitChanges();
    EXPECT_EQ(probe(source).at(0).frames, 20);
}

// Movies of codecs and containers other than the recorder's are written as QuickTime files: H.264
// whose reordered pictures Matroska gives no decoding times, and VP8 and VP9, which a QuickTime
// file cannot hold, compressed again with the compressor asked for. Their sound becomes PCM.
TEST_F(MovieOpened, EveryMovieThatOpensIsWrittenAsAQuickTimeFile) {
    struct Case {
        const char* name;
        const char* codecs;
        const char* compressor;
        const char* written; // the picture codec of the written file
    } cases[] = {
        {"bframes.mkv", "-c:v libx264 -bf 2 -g 10 -c:a aac", "mjpa", "h264"},
        {"vp8.webm", "-c:v libvpx -c:a libvorbis", "mjpa", "mjpeg"},
        {"vp9.webm", "-c:v libvpx-vp9 -c:a libopus", "png ", "png"},
        {"vp9-default.webm", "-c:v libvpx-vp9 -c:a libopus", "", "h264"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        make(file, c.codecs);
        auto movie = Movie::open(file);
        const auto expected = movie->frameAt(at(*movie, 1.25));
        FlattenOptions options;
        options.compressor = c.compressor;
        const auto out = dir / (std::string(c.name) + ".mov");
        std::string error;
        ASSERT_TRUE(movie->flatten(out, options, error)) << error;
        EXPECT_EQ(run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + out.string() + "'"),
                  std::string(c.written) + "\npcm_s16le\n");
        const auto streams = probe(out);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].frames, 20);
        EXPECT_NEAR(streams[0].duration, 2.0, 0.01);
        EXPECT_NEAR(streams[1].duration, 2.0, 0.05);
        auto reopened = Movie::open(out);
        const auto shown = reopened->frameAt(at(*reopened, 1.25));
        ASSERT_TRUE(shown && expected);
        double diff = 0;
        for (int channel = 0; channel < 3; ++channel) {
            diff += std::fabs(test::channelMean(*shown, channel) - test::channelMean(*expected, channel));
        }
        EXPECT_LT(diff, 6.0) << "the same picture";
    }
}

// A write that fails names the file the user chose, not the temporary one it is written as.
TEST_F(MovieOpened, FailedWriteNamesTheChosenFile) {
    test::SmallDisk disk("size=32k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small disk is not permitted here";
    }
    auto movie = Movie::open(source);
    for (const std::string format : {"mov", "mp4"}) {
        FlattenOptions options;
        options.format = format;
        const auto out = disk / ("full." + format);
        std::string error;
        EXPECT_FALSE(movie->flatten(out, options, error));
        EXPECT_EQ(error.rfind("Cannot write \u201c" + out.string() + "\u201d: ", 0), 0u) << error;
        EXPECT_TRUE(std::filesystem::is_empty(disk.path()));
    }
}

// Save, Save As and the QuickTime export keep a 5.1 sound of 24 bits at 96 kHz as it is: its
// channels, its rate and every bit of its samples.
TEST_F(MovieOpened, SurroundSoundKeepsItsChannelsRateAndDepth) {
    // Each channel its own tone, so that a channel moved or mixed shows.
    run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
        "'aevalsrc=0.9*sin(440*2*PI*t)|0.8*sin(550*2*PI*t)|0.7*sin(660*2*PI*t)|0.6*sin(60*2*PI*t)|"
        "0.5*sin(770*2*PI*t)|0.4*sin(880*2*PI*t):s=96000:c=5.1' -t 2 -c:v mjpeg -c:a pcm_s24le '" +
        source.string() + "'");
    const auto samples = [](const std::filesystem::path& file) {
        return run("ffmpeg -v error -i '" + file.string() + "' -map 0:a -c:a pcm_s32le -f s32le -");
    };
    const std::string before = samples(source);
    const std::size_t second = 96000 * 6 * 4;
    ASSERT_EQ(before.size(), 2 * second);
    const auto expect24Bit51 = [&](const std::filesystem::path& file) {
        EXPECT_EQ(
            run("ffprobe -v error -select_streams a -show_entries "
                "stream=codec_name,sample_rate,channels,channel_layout,bits_per_raw_sample -of csv=p=0 '" +
                file.string() + "'"),
            "pcm_s24le,96000,6,5.1,24\n");
        const std::string after = samples(file);
        ASSERT_EQ(after.size(), before.size() - second / 2);
        // The half second before the cut and the second after it, bit for bit.
        EXPECT_TRUE(after.compare(0, second / 2, before, 0, second / 2) == 0);
        EXPECT_TRUE(after.compare(second / 2, second, before, second, second) == 0);
    };
    auto movie = Movie::open(source);
    movie->setSelection({at(*movie, 0.5), at(*movie, 0.5)});
    movie->cut();
    movie->commitChanges();
    {
        SCOPED_TRACE("Save");
        expect24Bit51(source);
    }
    const auto copy = dir / "copy.mov";
    movie->flatten(copy);
    {
        SCOPED_TRACE("Save As");
        expect24Bit51(copy);
    }
    // Formats of their own codecs keep the channels.
    FlattenOptions mp4;
    mp4.format = "mp4";
    movie->flatten(dir / "copy.mp4", mp4);
    EXPECT_EQ(run("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels "
                  "-of csv=p=0 '" +
                  (dir / "copy.mp4").string() + "'"),
              "aac,96000,6\n");
}

// Sound at the depth and rate it was made: 8-bit sound stays 8-bit, and a cut at any rate leaves
// the samples before it and after it exactly as they were, none moved and none added.
struct SoundFormCase {
    const char* name;
    const char* codec; // as ffmpeg and ffprobe name it
    int rate;
};

class MovieSoundForms : public ::testing::TestWithParam<SoundFormCase> {};

TEST_P(MovieSoundForms, CutAndSaveKeepEverySampleAsItWas) {
    const SoundFormCase c = GetParam();
    test::TempFolder dir;
    const auto source = dir / "sound.mov";
    run("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
        "'aevalsrc=0.8*sin(440*2*PI*t)|0.5*sin(550*2*PI*t):s=" +
        std::to_string(c.rate) + "' -t 2 -c:v mjpeg -c:a " + c.codec + " '" + source.string() + "'");
    const auto samples = [&](const std::filesystem::path& file) {
        return run("ffmpeg -v error -i '" + file.string() + "' -map 0:a -c:a " + c.codec + " -f " +
                   std::string(c.codec).substr(4) + " -");
    };
    const std::string before = samples(source);
    const std::size_t frameBytes = std::string(c.codec) == "pcm_u8" ? 2 : 4;
    ASSERT_EQ(before.size(), 2 * static_cast<std::size_t>(c.rate) * frameBytes);
    auto movie = Movie::open(source);
    // A third of a second cut from a third of a second on, where no sample starts: the sample
    // nearest each end of the cut starts it, as the media's clock counts from the start.
    const TimeValue start = movie->secondsToTime(1.0 / 3);
    const TimeValue end = movie->secondsToTime(2.0 / 3);
    movie->setSelection({start, end - start});
    movie->cut();
    const auto copy = dir / "copy.mov";
    movie->flatten(copy);
    movie->commitChanges();
    const auto sampleAt = [&](TimeValue t) {
        return static_cast<std::size_t>(std::llround(static_cast<double>(t) * c.rate / movie->timeScale()));
    };
    const std::size_t cutStart = sampleAt(start) * frameBytes;
    const std::size_t cutEnd = sampleAt(end) * frameBytes;
    for (const auto& file : {copy, source}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(
            run("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels "
                "-of csv=p=0 '" +
                file.string() + "'"),
            std::string(c.codec) + "," + std::to_string(c.rate) + ",2\n");
        const std::string after = samples(file);
        ASSERT_EQ(after.size(), before.size() - (cutEnd - cutStart));
        EXPECT_TRUE(after.compare(0, cutStart, before, 0, cutStart) == 0);
        EXPECT_TRUE(after.compare(cutStart, std::string::npos, before, cutEnd, std::string::npos) == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieSoundForms,
                         ::testing::Values(SoundFormCase{"Unsigned8Bit", "pcm_u8", 44100},
                                           SoundFormCase{"Unsigned8BitAt8kHz", "pcm_u8", 8000},
                                           SoundFormCase{"At8kHz", "pcm_s16le", 8000},
                                           SoundFormCase{"At11025Hz", "pcm_s16le", 11025},
                                           SoundFormCase{"At22050Hz", "pcm_s16le", 22050}),
                         [](const auto& info) { return std::string(info.param.name); });

// Save keeps the movie's one undo: the state before the edit still reads the file that the save
// replaced, until a later edit replaces that undo.
TEST_F(MovieOpened, UndoAfterSaveBringsBackWhatTheSaveReplaced) {
    const auto replacedOpen = [&] {
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
            if (target.rfind(source.string(), 0) == 0 && target.find(" (deleted)") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    struct Case {
        const char* name;
        double start, length;
        int savedFrames;
    } cases[] = {{"cleared", 0, 2.0, 0}, {"cut", 0.5, 1.0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(source, "-c:v mjpeg -c:a pcm_s16le");
        auto movie = Movie::open(source);
        movie->setSelection({at(*movie, c.start), at(*movie, c.length)});
        movie->clear();
        movie->commitChanges();
        const auto saved = probe(source);
        EXPECT_EQ(saved.empty() ? 0 : saved[0].frames, c.savedFrames);

        movie->undo();
        EXPECT_NEAR(movie->durationSeconds(), 2.0, 0.03);
        EXPECT_TRUE(movie->frameAt(at(*movie, 1.9)));
        movie->commitChanges();
        const auto streams = probe(source);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].frames, 20);
        EXPECT_NEAR(streams[0].duration, 2.0, 0.01);
        EXPECT_NEAR(streams[1].duration, 2.0, 0.03);

        movie->setSelection({0, at(*movie, 0.5)});
        movie->clear();
        EXPECT_FALSE(movie->frameAt(0) == std::nullopt);
        EXPECT_FALSE(replacedOpen()) << "no replaced file stays open once the undo is replaced";
    }
}

// Pictures closer together than a GIF can time (a hundredth of a second) share their hundredth,
// the later one shown; a conversion abandoned half-way leaves nothing behind (nor in memory).
TEST_F(MovieOpened, AnimatedGifOfAHundredAndTwentyPicturesASecond) {
    const auto fast = dir / "fast.mov";
    run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=120 -t 0.5 -c:v mjpeg '" + fast.string() +
        "'");
    auto movie = Movie::open(fast);
    FlattenOptions gif;
    gif.format = "gif";
    const auto out = dir / "fast.gif";
    movie->flatten(out, gif);
    // Picture i starts at i/120 s, in the hundredth nearest to it.
    std::set<long> hundredths;
    for (int i = 0; i < 60; ++i) {
        hundredths.insert(std::lround(i * 100.0 / 120.0));
    }
    const auto streams = probe(out);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].frames, static_cast<int>(hundredths.size()));

    int events = 0;
    gif.progress = [&](double) { return ++events > 20; };
    std::filesystem::remove(out);
    EXPECT_THROW(movie->flatten(out, gif), MovieError);
    EXPECT_GT(events, 20);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(MovieOpened, FailedWriteReportsAndLeavesTheTargetAlone) {
    auto movie = Movie::open(source);
    std::string error;
    EXPECT_FALSE(movie->flatten(dir / "no-such-folder" / "x.mov", {}, error));
    EXPECT_FALSE(error.empty());
    const auto before = std::filesystem::file_size(source);
    auto empty = Movie::createInMemory();
    EXPECT_FALSE(empty->flatten(source, {}, error));
    EXPECT_EQ(std::filesystem::file_size(source), before);
    EXPECT_EQ(probe(source).size(), 2u);
}

// Change Segment Speed: a stretch played at 200 % keeps its pictures for half as long each, and
// its sound is resampled to the shorter time.
TEST_F(MovieOpened, FasterSegmentGivesShorterPicturesAndSound) {
    auto movie = Movie::open(source);
    movie->saveUndoState();
    ASSERT_TRUE(movie->scaleSegment(at(*movie, 0.5), at(*movie, 1.0), at(*movie, 0.5)));
    const auto out = dir / "fast.mov";
    movie->flatten(out);
    const auto durations =
        test::lines(run("ffprobe -v error -select_streams v:0 -show_entries packet=duration_time "
                        "-of csv=p=0 '" +
                        out.string() + "'"));
    ASSERT_EQ(durations.size(), 20u);
    for (std::size_t i = 0; i < durations.size(); ++i) {
        const double expected = i >= 5 && i < 15 ? 0.05 : 0.1;
        EXPECT_NEAR(std::stod(durations[i]), expected, 1e-6) << "picture " << i;
    }
    const auto streams = probe(out);
    EXPECT_NEAR(streams.at(1).duration, 1.5, 0.01);
    movie->undo();
    EXPECT_NEAR(movie->durationSeconds(), 2.0, 0.03);
}

// Long-GOP video cut between key frames is encoded again so the cut stays exact.
TEST_F(MovieOpened, CutInsideAGroupOfPicturesStaysExact) {
    const auto h264 = dir / "gop.mp4";
    make(h264, "-c:v libx264 -g 10 -bf 2 -c:a aac");
    auto movie = Movie::open(h264);
    const auto expected = movie->frameAt(at(*movie, 0.65));
    movie->setSelection({at(*movie, 0.3), at(*movie, 0.3)}); // frames 3 to 5; key frames are 0 and 10
    movie->clear();
    const auto out = dir / "gop-cut.mov";
    movie->flatten(out);
    const auto streams = probe(out);
    ASSERT_GE(streams.size(), 1u);
    EXPECT_EQ(streams[0].frames, 17);
    auto reopened = Movie::open(out);
    const auto shown = reopened->frameAt(at(*reopened, 0.35));
    ASSERT_TRUE(shown && expected);
    // Encoded again: close to the original picture, not identical.
    double diff = 0;
    for (int c = 0; c < 3; ++c) {
        diff += std::fabs(test::channelMean(*shown, c) - test::channelMean(*expected, c));
    }
    EXPECT_LT(diff, 6.0);
}

// Containers whose samples are not stored whole (Matroska) or under other codes (AVI's 'MJPG')
// are still read, and written as QuickTime files that decode.
TEST_F(MovieOpened, OtherContainersOpenAndFlatten) {
    for (const std::string name : {"x.mkv", "x.avi"}) {
        make(dir / name, "-c:v mjpeg -c:a pcm_s16le");
        auto movie = Movie::open(dir / name);
        EXPECT_NEAR(movie->durationSeconds(), 2.0, 0.05) << name;
        const auto out = dir / (name + ".mov");
        movie->flatten(out);
        EXPECT_EQ(probe(out).at(0).frames, 20) << name;
    }
}

// An AVI whose sound stream header claims a rate of 1 sample a second: its times would make the
// 2 s file last a day. It opens as long as the container says, and Save writes its 2 s of sound.
TEST_F(MovieOpened, DamagedSoundRateOpensAndSavesAtTheFilesLength) {
    const auto avi = dir / "rate.avi";
    make(avi, "-c:v mjpeg -c:a pcm_s16le");
    {
        std::fstream f(avi, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The sound stream's header: "strh", its size, "auds", ...; its rate 32 bytes in.
        const auto at = bytes.find("auds") - 8;
        ASSERT_EQ(bytes.compare(at, 4, "strh"), 0);
        f.seekp(static_cast<std::streamoff>(at + 32));
        const char one[4] = {1, 0, 0, 0};
        f.write(one, 4);
    }
    ASSERT_EQ(run("ffprobe -v error -select_streams a -show_entries stream=time_base -of csv=p=0 '" +
                  avi.string() + "'"),
              "1/1\n");
    auto movie = Movie::open(avi);
    EXPECT_NEAR(movie->durationSeconds(), 2.0, 0.05);
    const auto out = dir / "rate.mov";
    movie->flatten(out);
    const auto streams = probe(out);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_NEAR(streams[1].duration, 2.0, 0.05);
    EXPECT_LT(std::filesystem::file_size(out), 2'000'000u);
    // The sound is the tone that was recorded, not silence.
    const std::string volume =
        run("ffmpeg -v info -i '" + out.string() +
            "' -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*mean_volume: //p'");
    EXPECT_GT(std::atof(volume.c_str()), -30.0) << volume;
}

} // namespace
} // namespace tillowen::movie
