#pragma once

#include "Ffmpeg.h"
#include "FourCC.h"

namespace tillowen::movie {

// Opens the FFmpeg encoder behind a QuickTime compressor code, with quality 0 to 100 mapped onto
// the codec's own scale.
class VideoEncoderFactory {
public:
    struct Encoder {
        ff::CodecPtr context;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
        bool fullRange = false;
        FourCC tag;
    };
    struct Entry {
        FourCC code;
        const char* name;
        const char* encoder;
        AVPixelFormat pixelFormat;
        bool fullRange;
        bool evenSize; // chroma subsampled 4:2:0: width and height must be even
    };
    static const Entry* find(FourCC code);
    // The JPEG compressors (Motion JPEG A, Photo JPEG): recordings compress their pictures
    // straight from the rows (JpegCompressor) at mjpegQuantiser(quality).
    static bool isJpeg(FourCC code);
    static int mjpegQuantiser(double quality);
    static const Entry* entries(std::size_t& count);
    // timeBase: the units of frame pts. threads: 0 lets FFmpeg choose.
    static Encoder open(FourCC code, double quality, int width, int height, AVRational timeBase, int threads,
                        bool realtime);
};

} // namespace tillowen::movie
