#pragma once

#include "movie/Frame.h"
#include "tests/support/CommandOutput.h"

#include <cstdint>
#include <cstdio>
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

} // namespace tillowen::movie::test
