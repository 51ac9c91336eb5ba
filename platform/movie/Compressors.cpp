/*
 * Lists and names video compressors from the factory table, keeping only those whose FFmpeg
 * encoder is found by name in the linked libraries.
 */
#include "Compressors.h"

#include "internal/VideoEncoderFactory.h"

namespace tillowen::movie {

std::vector<CompressorInfo> Compressors::available() {
    std::vector<CompressorInfo> list;
    std::size_t count = 0;
    const VideoEncoderFactory::Entry* entries = VideoEncoderFactory::entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The table's order is kept; entries whose encoder the linked FFmpeg lacks are skipped.
        if (avcodec_find_encoder_by_name(entries[i].encoder)) {
            list.push_back({entries[i].code, entries[i].name});
        }
    }
    return list;
}

bool Compressors::isAvailable(FourCC code) {
    const auto* e = VideoEncoderFactory::find(code);
    return e && avcodec_find_encoder_by_name(e->encoder);
}

std::string Compressors::name(FourCC code) {
    const auto* e = VideoEncoderFactory::find(code);
    // A code not in the table is shown as its four characters.
    return e ? e->name : code.text();
}

} // namespace tillowen::movie
