#pragma once

#include "movie/Frame.h"
#include "movie/Movie.h"
#include "tests/support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace tillowen::movie::test {

// Output of a shell command (stdout only).
inline std::string run(const std::string& command) {
    return testsupport::CommandOutput(command);
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty()) {
                out.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        out.push_back(line);
    }
    return out;
}

// A fresh folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tw-movie-test.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A tmpfs of a few megabytes mounted on a fresh folder, unmounted afterwards; mounted() is false
// where mounting is not permitted.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& options = "size=4m") {
        const std::string command =
            "mount -t tmpfs -o " + options + " tmpfs '" + folder_.path().string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            std::system(("umount '" + folder_.path().string() + "'").c_str());
        }
    }
    bool mounted() const { return mounted_; }
    std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    test::TempFolder folder_;
    bool mounted_ = false;
};

// A BGRA picture: a flat colour with a white bar whose place tells the frame number.
inline Frame testPicture(int width, int height, int number, std::uint8_t b = 40, std::uint8_t g = 90,
                         std::uint8_t r = 200) {
    Frame f;
    f.width = width;
    f.height = height;
    f.stride = width * 4;
    f.pixels.resize(static_cast<std::size_t>(f.stride) * height);
    const int barX = (number * 8) % std::max(8, width - 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &f.pixels[static_cast<std::size_t>(y) * f.stride + x * 4];
            const bool bar = x >= barX && x < barX + 8;
            p[0] = bar ? 255 : b;
            p[1] = bar ? 255 : g;
            p[2] = bar ? 255 : r;
            p[3] = 255;
        }
    }
    return f;
}

// Mean of one channel (0 B, 1 G, 2 R) over a picture.
inline double channelMean(const Frame& f, int channel) {
    double sum = 0;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            sum += f.pixels[static_cast<std::size_t>(y) * f.stride + x * 4 + channel];
        }
    }
    return sum / (static_cast<double>(f.width) * f.height);
}

// A sine wave as interleaved signed 16-bit samples, every channel alike.
inline std::vector<std::int16_t> sine(double frequency, int rate, int channels, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) {
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
        }
    }
    return out;
}

// The sound movie the grabber writes: samples appended in small blocks, then committed.
inline std::shared_ptr<Movie> recordSound(const std::filesystem::path& file, double seconds) {
    auto movie = Movie::create(file);
    auto track = movie->newSoundTrack(48000, 2);
    const auto samples = sine(440, 48000, 2, seconds);
    for (std::size_t at = 0; at < samples.size(); at += 960) {
        track->appendSamples(samples.data() + at, std::min<std::size_t>(960, samples.size() - at) / 2);
    }
    movie->commitChanges();
    return movie;
}

} // namespace tillowen::movie::test
