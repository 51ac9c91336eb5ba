#pragma once

#include "Ffmpeg.h"

#include <string_view>

namespace tillowen::movie {

// Opens a decoder for samples described by `parameters`, whose timestamps count in
// `packetTimeBase`. `threads` 0 lets FFmpeg choose. Throws MovieError saying which codec has no
// decoder, or what FFmpeg said when `what` (the decoder's job, as the message names it) cannot start.
ff::CodecPtr openDecoder(const AVCodecParameters* parameters, AVRational packetTimeBase, int threads,
                         std::string_view what);

} // namespace tillowen::movie
