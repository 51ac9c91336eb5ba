// tw_tallfont FONT.ttf FOLDER: makes a desktop whose only font has a taller line than the tests'
// usual one, for the window text tests: FOLDER gets a copy of the TrueType font whose vertical
// metrics say 1.069 em above the baseline and 0.293 em below it (as Noto Sans, which many desktops
// use, has them; DejaVu Sans has 0.928 and 0.236), with the same glyphs and widths, and a
// fonts.conf naming that folder only. A program started with FONTCONFIG_FILE=FOLDER/fonts.conf
// gets that font for every family it asks for.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::uint16_t Get16(const std::vector<unsigned char>& d, std::size_t at) {
    return static_cast<std::uint16_t>(d.at(at) << 8 | d.at(at + 1));
}

std::uint32_t Get32(const std::vector<unsigned char>& d, std::size_t at) {
    return static_cast<std::uint32_t>(Get16(d, at)) << 16 | Get16(d, at + 2);
}

void Put16(std::vector<unsigned char>& d, std::size_t at, int value) {
    const auto v = static_cast<std::uint16_t>(value);
    d.at(at) = static_cast<unsigned char>(v >> 8);
    d.at(at + 1) = static_cast<unsigned char>(v & 0xff);
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "tw_tallfont: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tw_tallfont FONT.ttf FOLDER\n");
        return 2;
    }
    const std::filesystem::path source = argv[1], folder = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return Fail("cannot read " + source.string());
    }
    std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (font.size() < 12) {
        return Fail("cannot read " + source.string());
    }
    // The table directory: tag, checksum, offset, length. FreeType does not check the sums.
    std::map<std::string, std::size_t> tables;
    for (std::size_t i = 0, n = Get16(font, 4); i < n && 12 + 16 * i + 16 <= font.size(); ++i) {
        const std::size_t entry = 12 + 16 * i;
        tables[std::string(font.begin() + static_cast<long>(entry),
                           font.begin() + static_cast<long>(entry) + 4)] = Get32(font, entry + 8);
    }
    if (!tables.count("head") || !tables.count("hhea") || !tables.count("OS/2")) {
        return Fail(source.string() + " is not a TrueType font with head, hhea and OS/2 tables");
    }
    try {
        const int unitsPerEm = Get16(font, tables["head"] + 18);
        const int ascent = static_cast<int>(std::lround(1.069 * unitsPerEm));
        const int descent = static_cast<int>(std::lround(0.293 * unitsPerEm));
        const std::size_t hhea = tables["hhea"], os2 = tables["OS/2"];
        Put16(font, hhea + 4, ascent); // ascender
        Put16(font, hhea + 6, -descent);
        Put16(font, hhea + 8, 0);      // line gap
        Put16(font, os2 + 68, ascent); // typographic ascender, descender and line gap
        Put16(font, os2 + 70, -descent);
        Put16(font, os2 + 72, 0);
        Put16(font, os2 + 74, ascent); // Windows ascent and descent
        Put16(font, os2 + 76, descent);
    } catch (const std::out_of_range&) {
        return Fail(source.string() + " has tables past its end");
    }

    std::error_code error;
    std::filesystem::create_directories(folder / "cache", error);
    std::ofstream out(folder / "TallSans.ttf", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    std::ofstream conf(folder / "fonts.conf", std::ios::trunc);
    const std::string at = std::filesystem::absolute(folder).string();
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         << "<fontconfig>\n  <dir>" << at << "</dir>\n  <cachedir>" << at
         << "/cache</cachedir>\n</fontconfig>\n";
    out.close();
    conf.close();
    if (error || !out || !conf) {
        return Fail("cannot write into " + folder.string());
    }
    return 0;
}
