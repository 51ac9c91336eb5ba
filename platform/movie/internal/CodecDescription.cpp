/*
 * Holds its own copy of one media's FFmpeg codec parameters and decides whether two copies match
 * closely enough for their samples to share a track.
 */
#include "CodecDescription.h"

#include "MovieError.h"

#include <cstring>

namespace tillowen::movie {

CodecDescription::CodecDescription(const AVCodecParameters* from) : params_(ff::makeParameters(from)) {}

bool CodecDescription::compatibleWith(const CodecDescription& other) const {
    const AVCodecParameters* a = params_.get();
    const AVCodecParameters* b = other.params_.get();
    if (a->codec_id != b->codec_id || a->codec_type != b->codec_type) {
        return false;
    }
    if (a->codec_type == AVMEDIA_TYPE_VIDEO &&
        (a->width != b->width || a->height != b->height || a->format != b->format)) {
        return false;
    }
    if (a->codec_type == AVMEDIA_TYPE_AUDIO &&
        (a->sample_rate != b->sample_rate || a->ch_layout.nb_channels != b->ch_layout.nb_channels)) {
        return false;
    }
    // Video and sound pass extra checks above; every media type must also carry byte-equal
    // extradata, and sizes of 0 match without memcmp touching either pointer.
    return a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, a->extradata_size) == 0);
}

} // namespace tillowen::movie
