#include "FrameReader.h"

#include "Media.h"
#include "MediaDecoder.h"
#include "MovieError.h"
#include "TimeArithmetic.h"
#include "Track.h"

#include <algorithm>

namespace tillowen::movie {

FrameReader::FrameReader() = default;
FrameReader::~FrameReader() = default;

const AVFrame* FrameReader::pictureAt(const Track& track, TimeValue t) {
    const auto position = track.editList().find(t);
    if (!position) {
        return nullptr;
    }
    const Edit& e = track.editList().edits()[position->index];
    if (e.empty()) {
        return nullptr;
    }
    const auto& media = track.medias()[static_cast<std::size_t>(e.mediaIndex)];
    const std::int64_t mediaTime =
        e.mediaTime + mulDivTruncated(t - position->editStart, e.mediaDuration, e.duration);
    const std::int64_t index = std::max<std::int64_t>(0, media->presentationIndexAt(mediaTime));
    if (media->sampleCount() == 0) {
        return nullptr;
    }
    // Decoders of media the track no longer shows (an edit, undo or save replaced them) go, and
    // with them the files they hold open.
    std::erase_if(decoders_, [&track](const auto& entry) {
        return std::none_of(track.medias().begin(), track.medias().end(),
                            [&entry](const auto& m) { return m.get() == entry.first; });
    });
    auto& slot = decoders_[media.get()];
    if (!slot.second) {
        slot.first = media;
        slot.second = std::make_unique<MediaDecoder>(media);
    }
    return slot.second->picture(index);
}

std::optional<Frame> FrameReader::frameAt(const Track& track, TimeValue t) {
    const AVFrame* picture = pictureAt(track, t);
    if (!picture) {
        return std::nullopt;
    }
    Frame out;
    toBgra(picture, out, scaler_);
    return out;
}

void FrameReader::toBgra(const AVFrame* picture, Frame& out, ff::SwsPtr& scaler) {
    out.width = picture->width;
    out.height = picture->height;
    // The scaler writes whole vectors: a row that is no multiple of them would run past the end
    // of the last row into the heap. Rows start 64 bytes apart, with room for one vector after.
    out.stride = (picture->width * 4 + 63) & ~63;
    const std::size_t size = static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(out.height);
    out.pixels.assign(size + 64, 0);
    const auto format = static_cast<AVPixelFormat>(picture->format);
    scaler.reset(sws_getCachedContext(scaler.release(), picture->width, picture->height, format, out.width,
                                      out.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        throw MovieError("Cannot convert the picture");
    }
    const bool full = picture->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                      format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler.get(), coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {out.stride, 0, 0, 0};
    sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    // Opaque alpha, as a 32-bit RGB picture holds.
    for (std::size_t i = 3; i < size; i += 4) {
        out.pixels[i] = 0xff;
    }
}

} // namespace tillowen::movie
