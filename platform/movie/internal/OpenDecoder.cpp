/*
 * Finds FFmpeg's decoder for the stream's codec, fills a new context from the stream's parameters
 * and opens it, turning each failure into a MovieError.
 */
#include "OpenDecoder.h"

#include "MovieError.h"

#include <string>

namespace tillowen::movie {

ff::CodecPtr openDecoder(const AVCodecParameters* parameters, AVRational packetTimeBase, int threads,
                         std::string_view what) {
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        throw MovieError(std::string("No decoder for ") + avcodec_get_name(parameters->codec_id));
    }
    ff::CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        throw MovieError("Out of memory");
    }
    // The time base and thread count go in after the parameters are copied and before opening,
    // when the decoder takes them up; a failed copy or open gives the same message.
    int rc = avcodec_parameters_to_context(context.get(), parameters);
    if (rc >= 0) {
        context->pkt_timebase = packetTimeBase;
        context->thread_count = threads;
        rc = avcodec_open2(context.get(), codec, nullptr);
    }
    if (rc < 0) {
        throw MovieError("Cannot start the " + std::string(what) + ": " + ff::errorText(rc));
    }
    return context;
}

} // namespace tillowen::movie
