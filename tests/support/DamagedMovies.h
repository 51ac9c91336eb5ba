#pragma once
// Damaged and cut-short QuickTime files, made from the bytes of one good movie: each either opens
// with what it still holds, or is refused saying what is wrong with it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct DamagedMovie {
    std::string name;
    std::string bytes;
    std::string says;       // the reason it is refused; empty where it opens with what it holds
    std::string lacks = {}; // what it opens without, as the movie says it; empty where it lacks nothing
};

namespace damaged {
// Where the atom of that type starts and where it ends.
inline std::size_t AtomStart(const std::string& bytes, const char* type) {
    return bytes.find(type) - 4;
}
inline std::size_t AtomEnd(const std::string& bytes, const char* type) {
    const std::size_t at = AtomStart(bytes, type);
    std::size_t size = 0;
    for (int i = 0; i < 4; ++i) {
        size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return at + size;
}
// The bytes with the 32-bit word at `at` replaced.
inline std::string WithWord(std::string bytes, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(word >> (24 - 8 * i) & 0xff);
    }
    return bytes;
}
} // namespace damaged

// `headerLast`: a movie of pictures and sound with its header after the samples, as a recording
// is written; `headerFirst`: the same with its header first (fast start).
inline std::vector<DamagedMovie> DamagedMovies(const std::string& headerLast,
                                               const std::string& headerFirst) {
    using damaged::AtomEnd;
    using damaged::AtomStart;
    const std::size_t moov = AtomStart(headerLast, "moov");
    // The first sample table's count of time entries, made larger than any file holds.
    std::string badTable = headerFirst;
    badTable.replace(AtomStart(badTable, "stts") + 12, 4, std::string("\x3f\xff\xff\xf0", 4));
    return {
        {"0 bytes", "", "the file is empty"},
        // A recording ended by kill -9 or a power cut: the samples, no header yet.
        {"no header", headerLast.substr(0, moov), "the file ends early"},
        // Cut right after the movie's own header atom: it once opened as an empty movie.
        {"header cut short", headerFirst.substr(0, AtomEnd(headerFirst, "mvhd")), "the file ends early"},
        {"header at the end cut", headerLast.substr(0, moov + (AtomEnd(headerLast, "moov") - moov) / 2),
         "the file ends early"},
        {"damaged sample table", badTable, "its movie header is damaged"},
        // The header whole, the samples after the first half gone: what is left opens.
        {"samples past the end",
         headerFirst.substr(0, AtomEnd(headerFirst, "moov") +
                                   (headerFirst.size() - AtomEnd(headerFirst, "moov")) / 2),
         ""},
    };
}

// Files whose samples are all there but whose tables place the pictures wrongly: each opens with
// all its sound and without its pictures, saying so. `mp4HeaderLast` and `mp4HeaderFirst`: an
// MPEG-4 movie of H.264 pictures (one key picture, then pictures that depend on it) and sound, as
// ffmpeg writes it and in fast start; `movHeaderLast`: a QuickTime movie, header last.
inline std::vector<DamagedMovie> MisplacedPictures(const std::string& mp4HeaderLast,
                                                   const std::string& mp4HeaderFirst,
                                                   const std::string& movHeaderLast) {
    using damaged::AtomEnd;
    using damaged::AtomStart;
    using damaged::WithWord;
    const char* lacks = "its pictures cannot be read";
    std::vector<DamagedMovie> out;
    const std::vector<std::pair<std::string, const std::string*>> forms = {{"header last", &mp4HeaderLast},
                                                                           {"header first", &mp4HeaderFirst}};
    for (const auto& [form, file] : forms) {
        const std::string& bytes = *file;
        // The first picture track's tables come first. Its first chunk placed past the end of the
        // file: the key picture is gone, the pictures after it show nothing.
        out.push_back(
            {"first picture chunk past the end, " + form,
             WithWord(bytes, AtomStart(bytes, "stco") + 16, static_cast<std::uint32_t>(bytes.size() + 4096)),
             "", lacks});
        // Its sample-to-chunk table starting at chunk 0, which no file has.
        out.push_back({"sample-to-chunk table from chunk 0, " + form,
                       WithWord(bytes, AtomStart(bytes, "stsc") + 16, 0), "", lacks});
    }
    // The movie header moved before the samples without moving the samples' places with it.
    const std::size_t mdat = AtomStart(movHeaderLast, "mdat");
    const std::size_t moov = AtomStart(movHeaderLast, "moov");
    const std::size_t moovEnd = AtomEnd(movHeaderLast, "moov");
    out.push_back({"header moved before the samples",
                   movHeaderLast.substr(0, mdat) + movHeaderLast.substr(moov, moovEnd - moov) +
                       movHeaderLast.substr(mdat, moov - mdat) + movHeaderLast.substr(moovEnd),
                   "", lacks});
    // The last byte of the movie header gone: it ends in the notes after the tracks, and every
    // sample is there.
    out.push_back(
        {"last byte of the header gone", mp4HeaderLast.substr(0, mp4HeaderLast.size() - 1), "", ""});
    return out;
}

} // namespace testsupport
