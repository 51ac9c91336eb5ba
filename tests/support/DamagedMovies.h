#pragma once
// Damaged and cut-short QuickTime files, made from the bytes of one good movie: each either opens
// with what it still holds, or is refused saying what is wrong with it.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct DamagedMovie {
    std::string name;
    std::string bytes;
    std::string says; // the reason it is refused; empty where it opens with what it holds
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

} // namespace testsupport
