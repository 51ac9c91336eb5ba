#include "VideoCopyOutput.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "Track.h"

namespace tillowen::movie {

VideoCopyOutput::VideoCopyOutput(const Track& track, const FramePlan& plan) : medias_(track.medias()) {
    const auto movie = track.movie();
    if (plan.wholeMedia()) {
        // Long-GOP media shown whole: decoding order and reordering offsets are kept.
        int mediaIndex = 0;
        for (const Edit& e : track.editList().edits()) {
            if (!e.empty()) {
                mediaIndex = e.mediaIndex;
            }
        }
        const Media& media = *medias_[static_cast<std::size_t>(mediaIndex)];
        timeBase_ = AVRational{1, static_cast<int>(media.timeScale())};
        const std::int64_t shift =
            plan.wholeMediaOffset() * media.timeScale() / (movie ? movie->timeScale() : 600) -
            media.startTime();
        const auto& samples = media.samples();
        for (std::uint32_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            packets_.push_back(Out{mediaIndex, i, s.dts + shift, s.pts() + shift, s.duration});
        }
    } else {
        timeBase_ = AVRational{1, static_cast<int>(movie ? movie->timeScale() : 600)};
        for (const PlannedFrame& f : plan.frames()) {
            packets_.push_back(Out{f.media, f.sample, f.start, f.start, f.duration});
        }
    }
    int first = packets_.empty() ? 0 : packets_.front().media;
    params_.reset(avcodec_parameters_alloc());
    avcodec_parameters_copy(params_.get(), medias_[static_cast<std::size_t>(first)]->codec().parameters());
}

VideoCopyOutput::~VideoCopyOutput() = default;

const AVCodecParameters* VideoCopyOutput::parameters() const {
    return params_.get();
}

std::int64_t VideoCopyOutput::peekDts() {
    return next_ < packets_.size() ? packets_[next_].dts : kDone;
}

std::int64_t VideoCopyOutput::nextPosition() const {
    if (next_ >= packets_.size()) {
        return -1;
    }
    const Out& o = packets_[next_];
    return medias_[static_cast<std::size_t>(o.media)]->samples()[o.sample].position;
}

bool VideoCopyOutput::laidOutIn(const DataFile& file, std::int64_t start) const {
    std::int64_t pos = start;
    for (const Out& o : packets_) {
        const Media& m = *medias_[static_cast<std::size_t>(o.media)];
        const Sample& s = m.samples()[o.sample];
        if (&m.data() != &file || s.position != pos) {
            return false;
        }
        pos += s.size;
    }
    return pos == file.end();
}

void VideoCopyOutput::usePlaceholders() {
    std::int32_t largest = 0;
    for (const Out& o : packets_) {
        largest = std::max(largest, medias_[static_cast<std::size_t>(o.media)]->samples()[o.sample].size);
    }
    zeros_.reset(av_buffer_allocz(static_cast<std::size_t>(largest) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!zeros_) {
        throw MovieError("Out of memory");
    }
}

bool VideoCopyOutput::next(AVPacket* packet) {
    if (next_ >= packets_.size()) {
        return false;
    }
    const Out& o = packets_[next_++];
    const Media& m = *medias_[static_cast<std::size_t>(o.media)];
    const Sample& s = m.samples()[o.sample];
    av_packet_unref(packet);
    if (zeros_) {
        packet->buf = av_buffer_ref(zeros_.get());
        packet->data = zeros_->data;
        packet->size = s.size;
    } else {
        if (av_new_packet(packet, s.size) < 0) {
            throw MovieError("Out of memory for a sample");
        }
        m.data().read(s.position, s.size, packet->data);
    }
    packet->dts = o.dts;
    packet->pts = o.pts;
    packet->duration = o.duration;
    if (s.sync) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    return true;
}

} // namespace tillowen::movie
