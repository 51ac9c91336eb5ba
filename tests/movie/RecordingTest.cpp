// A recording written through the library, read back by ffprobe and by the library's decoder.
#include "MovieTestSupport.h"
#include "bench/movie/BenchSupport.h"
#include "movie/Compressors.h"
#include "movie/DirectCalls.h"
#include "movie/Movie.h"
#include "movie/MovieError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace tillowen::movie {
namespace {

using test::run;

// Capture times in ticks (1/60 s) of 8 frames asked for at 10 fps: late, early and uneven.
const std::vector<int> kCaptureTicks = {6, 12, 20, 26, 40, 46, 52, 70};

std::map<std::string, std::string> probeStream(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    for (const auto& line :
         test::lines(run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                         "stream=nb_read_frames,width,height,codec_tag_string -of default=nw=1 '" +
                         file.string() + "'"))) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            out[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return out;
}

// Records the frames, one colour each, and retimes them to the capture times as the recorder does.
void record(const std::filesystem::path& file, FourCC codec, int width, int height) {
    auto movie = Movie::create(file);
    auto track = movie->newVideoTrack(width, height, 10.0);
    track->setCompression(codec, 75);
    for (std::size_t i = 0; i < kCaptureTicks.size(); ++i) {
        const auto picture = test::testPicture(width, height, static_cast<int>(i), 30, 60,
                                               static_cast<std::uint8_t>(40 + 25 * i));
        track->appendPicture(picture.view());
    }
    const double ts = static_cast<double>(movie->timeScale());
    const double d = ts / track->frameRate();
    double prev = 0;
    for (int ticks : kCaptureTicks) {
        const double e = ticks * ts / 60.0;
        EXPECT_EQ(direct::ScaleMovieSegment(movie->handle(), std::llround(prev), std::llround(d),
                                            std::llround(e - prev)),
                  direct::kNoErr);
        prev = e;
    }
    movie->commitChanges();
}

class RecordingRoundTrip : public ::testing::TestWithParam<CompressorInfo> {};

TEST_P(RecordingRoundTrip, FramesSizeAndCaptureTimesSurvive) {
    test::TempFolder dir;
    const auto file = dir / "rec.mov";
    const FourCC codec = GetParam().code;
    record(file, codec, 160, 120);

    auto stream = probeStream(file);
    EXPECT_EQ(stream["nb_read_frames"], std::to_string(kCaptureTicks.size()));
    EXPECT_EQ(stream["width"], "160");
    EXPECT_EQ(stream["height"], "120");
    EXPECT_EQ(stream["codec_tag_string"], codec.text());

    // Each packet starts where the previous frame's capture time ends and lasts until its own.
    const auto packets = test::lines(run("ffprobe -v error -select_streams v:0 -show_entries "
                                         "packet=pts_time,duration_time -of csv=p=0 '" +
                                         file.string() + "'"));
    ASSERT_EQ(packets.size(), kCaptureTicks.size());
    double prev = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        double pts = 0, duration = 0;
        ASSERT_EQ(std::sscanf(packets[i].c_str(), "%lf,%lf", &pts, &duration), 2) << packets[i];
        EXPECT_NEAR(pts, prev, 1e-6) << "frame " << i;
        EXPECT_NEAR(duration, kCaptureTicks[i] / 60.0 - prev, 1e-6) << "frame " << i;
        prev = kCaptureTicks[i] / 60.0;
    }

    // Decoded back at the middle of each frame's time, each frame shows its own colour.
    auto movie = Movie::open(file);
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie->durationSeconds(), kCaptureTicks.back() / 60.0, 1e-6);
    prev = 0;
    for (std::size_t i = 0; i < kCaptureTicks.size(); ++i) {
        const double middle = (prev + kCaptureTicks[i] / 60.0) / 2;
        prev = kCaptureTicks[i] / 60.0;
        auto frame = movie->frameAt(movie->secondsToTime(middle));
        ASSERT_TRUE(frame) << "frame " << i;
        EXPECT_EQ(frame->width, 160);
        EXPECT_NEAR(test::channelMean(*frame, 2), 40 + 25 * i + (255 - 40 - 25.0 * i) * 8 / 160, 8)
            << "frame " << i;
        EXPECT_NEAR(test::channelMean(*frame, 0), 30 + (255 - 30) * 8.0 / 160, 8) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(MovieEveryCompressor, RecordingRoundTrip,
                         ::testing::ValuesIn(Compressors::available()), [](const auto& info) {
                             std::string name;
                             for (char c : info.param.code.text()) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

TEST(MovieCompressors, ListStartsWithMotionJpegInFixedOrder) {
    const auto list = Compressors::available();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().code, FourCC("mjpa"));
    EXPECT_EQ(list.front().name, "Motion JPEG A");
    const std::vector<std::string> order = {"mjpa", "jpeg", "png ", "rle ", "raw ", "avc1", "mp4v", "apcn"};
    std::size_t at = 0;
    for (const auto& c : list) {
        while (at < order.size() && FourCC(order[at]) != c.code) {
            ++at;
        }
        EXPECT_LT(at, order.size()) << c.code.text() << " out of order";
    }
}

// A frame rate whose frame is no whole number of 1/600 s still gives exact frame durations.
TEST(MovieRecording, OddFrameRateKeepsWholeFrameDurations) {
    test::TempFolder dir;
    for (double fps : {7.0, 29.97, 12.5}) {
        auto movie = Movie::create(dir / "odd.mov");
        auto track = movie->newVideoTrack(32, 32, fps);
        const double d = static_cast<double>(movie->timeScale()) / track->frameRate();
        EXPECT_DOUBLE_EQ(d, std::round(d)) << fps;
        EXPECT_EQ(movie->timeScale() % 60, 0) << fps;
    }
}

} // namespace
} // namespace tillowen::movie

namespace tillowen::movie {
namespace {

// Stopped before the first picture: the movie is still written and opens, empty.
TEST(MovieRecording, WithoutPicturesStillCommitsAndOpens) {
    test::TempFolder dir;
    const auto file = dir / "empty.mov";
    {
        auto movie = Movie::create(file);
        movie->newVideoTrack(320, 240, 10);
        movie->commitChanges();
    }
    auto movie = Movie::open(file);
    EXPECT_EQ(movie->duration(), 0);
    EXPECT_FALSE(movie->frameAt(0));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
}

} // namespace
} // namespace tillowen::movie

namespace tillowen::movie {
namespace {

// The first picture is often captured in the starting tick and retimed to no time at all. The
// commit still only completes the file (no rewrite): that picture keeps one unit of time.
TEST(MovieRecording, FirstPictureWithoutTimeStillCommitsInPlace) {
    test::TempFolder dir;
    const auto file = dir / "rec.mov";
    auto movie = Movie::create(file);
    auto track = movie->newVideoTrack(64, 48, 10);
    for (int i = 0; i < 3; ++i) {
        track->appendPicture(test::testPicture(64, 48, i, 0, 0, static_cast<std::uint8_t>(60 * i)).view());
    }
    const TimeValue d = track->frameDuration();
    TimeValue prev = 0;
    for (int ticks : {0, 6, 12}) {
        const TimeValue e = ticks * movie->timeScale() / 60;
        direct::ScaleMovieSegment(movie->handle(), prev, d, e - prev);
        prev = e;
    }
    struct stat before {};
    ::stat(file.c_str(), &before);
    movie->commitChanges();
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);

    const auto packets =
        test::lines(run("ffprobe -v error -select_streams v:0 -show_entries packet=duration -of "
                        "csv=p=0 '" +
                        file.string() + "'"));
    EXPECT_EQ(packets, (std::vector<std::string>{"1", "59", "60"}));
    auto reopened = Movie::open(file);
    EXPECT_NEAR(reopened->durationSeconds(), 0.2, 1e-9);
    EXPECT_NEAR(test::channelMean(*reopened->frameAt(reopened->secondsToTime(0.05)), 2), 60 + 195 * 8 / 64.0,
                8);
}

} // namespace
} // namespace tillowen::movie

namespace tillowen::movie {
namespace {

double psnr(const Frame& decoded, const Frame& source) {
    double se = 0;
    long count = 0;
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double d = decoded.pixels[static_cast<std::size_t>(y) * decoded.stride + x * 4 + c] -
                                 source.pixels[static_cast<std::size_t>(y) * source.stride + x * 4 + c];
                se += d * d;
                ++count;
            }
        }
    }
    return 10 * std::log10(255.0 * 255.0 / std::max(se / static_cast<double>(count), 1e-9));
}

struct JpegCase {
    const char* codec;
    int width, height;
    bool lent; // the pixels are handed over with an owner instead of copied
};

class JpegRecording : public ::testing::TestWithParam<JpegCase> {};

// The JPEG compressors' recordings of a desktop (a scrolling document, a moving pointer) decode to
// the pictures recorded frame by frame as closely as FFmpeg's own encoder's at the same quantiser,
// past the point where the compressor makes new Huffman tables, and are within 10 % of its size;
// they are 4:2:0 full range, an odd last column and row left out; lent pixels are let go once
// encoded.
TEST_P(JpegRecording, DecodesToThePicturesRecorded) {
    const JpegCase& c = GetParam();
    test::TempFolder dir;
    const auto file = dir / "rec.mov";
    const int frames = 70;
    const int evenW = c.width & ~1, evenH = c.height & ~1;
    std::vector<std::shared_ptr<Frame>> pictures;
    {
        auto movie = Movie::create(file);
        auto track = movie->newVideoTrack(c.width, c.height, 30);
        track->setCompression(FourCC(c.codec), 75);
        for (int i = 0; i < frames; ++i) {
            pictures.push_back(std::make_shared<Frame>(bench::scrollingDesktop(c.width, c.height, i)));
            if (c.lent) {
                track->appendPicture(pictures.back()->view(), pictures.back());
            } else {
                track->appendPicture(pictures.back()->view());
            }
        }
        movie->commitChanges();
    }
    for (const auto& p : pictures) {
        EXPECT_EQ(p.use_count(), 1) << "the encoder still holds a picture";
    }
    const auto probe =
        run("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt,color_range,width,"
            "height,codec_tag_string -of default=nw=1 '" +
            file.string() + "'");
    EXPECT_NE(probe.find("pix_fmt=yuvj420p"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=" + std::to_string(c.width)), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=" + std::to_string(c.height)), std::string::npos) << probe;
    EXPECT_NE(probe.find(std::string("codec_tag_string=") + c.codec), std::string::npos) << probe;

    // FFmpeg's encoder on the same pictures, at the quantiser quality 75 stands for.
    {
        std::ofstream raw(dir / "frames.raw", std::ios::binary);
        for (const auto& p : pictures) {
            for (int y = 0; y < evenH; ++y) {
                raw.write(reinterpret_cast<const char*>(p->pixels.data()) +
                              static_cast<std::ptrdiff_t>(y) * p->stride,
                          evenW * 4);
            }
        }
    }
    run("ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(evenW) + "x" +
        std::to_string(evenH) + " -i '" + (dir / "frames.raw").string() +
        "' -c:v mjpeg -q:v 9 -pix_fmt yuvj420p -f mjpeg '" + (dir / "ref.mjpeg").string() + "'");
    run("ffmpeg -v error -y -i '" + (dir / "ref.mjpeg").string() + "' -f rawvideo -pix_fmt bgra '" +
        (dir / "ref.raw").string() + "'");
    std::ifstream refRaw(dir / "ref.raw", std::ios::binary);

    // Each frame decodes to its picture as closely as FFmpeg's does.
    auto movie = Movie::open(file);
    ASSERT_TRUE(movie);
    const TimeValue step = movie->timeScale() / 30;
    for (int i = 0; i < frames; ++i) {
        auto frame = movie->frameAt(step * i + step / 2);
        ASSERT_TRUE(frame) << "frame " << i;
        ASSERT_EQ(frame->width, c.width);
        ASSERT_EQ(frame->height, c.height);
        if (c.width != evenW || c.height != evenH) {
            continue; // shown stretched over the last column and row: compared by size alone
        }
        Frame ref;
        ref.width = evenW;
        ref.height = evenH;
        ref.stride = evenW * 4;
        ref.pixels.resize(static_cast<std::size_t>(ref.stride) * evenH);
        ASSERT_TRUE(refRaw.read(reinterpret_cast<char*>(ref.pixels.data()),
                                static_cast<std::streamsize>(ref.pixels.size())));
        const Frame& source = *pictures[static_cast<std::size_t>(i)];
        const double ourPsnr = psnr(*frame, source);
        const double refPsnr = psnr(ref, source);
        EXPECT_GT(ourPsnr, 24.0) << "frame " << i;
        EXPECT_NEAR(ourPsnr, refPsnr, 0.5) << "frame " << i;
    }
    const double ours = static_cast<double>(std::filesystem::file_size(file));
    const double reference = static_cast<double>(std::filesystem::file_size(dir / "ref.mjpeg"));
    EXPECT_NEAR(ours / reference, 1.0, 0.1) << ours << " bytes against " << reference;
}

INSTANTIATE_TEST_SUITE_P(MovieJpeg, JpegRecording,
                         ::testing::Values(JpegCase{"mjpa", 160, 120, false},
                                           JpegCase{"mjpa", 321, 241, true},
                                           JpegCase{"jpeg", 640, 480, true}),
                         [](const auto& info) {
                             return std::string(info.param.codec) + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + (info.param.lent ? "Lent" : "Copied");
                         });

} // namespace
} // namespace tillowen::movie
