/*
 * Turns a video track's samples into packets without encoding them again. The constructor builds
 * one timing record per packet: either every sample of one media, shifted to the plan's offset, or
 * one record per planned frame. next() hands the records out in that order, with bytes read from
 * the media or, after usePlaceholders(), taken from one shared zeroed buffer. layOutIn() may
 * rewrite the list first so that the packets cover a data file's bytes in order. peekDts() and
 * nextPosition() look at the packet next() returns without advancing.
 */
#include "VideoCopyOutput.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "SamplePacket.h"
#include "TimeArithmetic.h"
#include "Track.h"

#include <optional>

namespace tillowen::movie {

VideoCopyOutput::VideoCopyOutput(const Track& track, const FramePlan& plan) : medias_(track.medias()) {
    const auto movie = track.movie();
    if (plan.wholeMedia()) {
        // Long-GOP media shown whole: decoding order and reordering offsets are kept.
        int mediaIndex = 0;
        // The last non-empty edit decides which media is written; empty edits carry no media index
        // worth keeping.
        for (const Edit& e : track.editList().edits()) {
            if (!e.empty()) {
                mediaIndex = e.mediaIndex;
            }
        }
        const Media& media = *medias_[static_cast<std::size_t>(mediaIndex)];
        timeBase_ = AVRational{1, static_cast<int>(media.timeScale())};
        // The plan's offset is in movie units (600 a second when the track has no movie); it is
        // converted to media units, then the media's own start is taken off. Example: offset 1200
        // at 600 a second, with media at 30000 a second starting at 0, gives a shift of 60000.
        const std::int64_t shift =
            mulDivTruncated(plan.wholeMediaOffset(), media.timeScale(), movie ? movie->timeScale() : 600) -
            media.startTime();
        const auto samples = media.lockSamples();
        const std::size_t count = samples.size();
        packets_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const Sample& s = samples[i];
            packets_.push_back(Out{mediaIndex, i, s.dts + shift, s.pts() + shift, s.duration});
        }
    } else {
        timeBase_ = AVRational{1, static_cast<int>(movie ? movie->timeScale() : 600)};
        // Planned frames go out in stored order, so each one's decoding and presentation time are
        // both its start.
        for (const PlannedFrame& f : plan.frames()) {
            packets_.push_back(Out{f.media, f.sample, f.start, f.start, f.duration});
        }
    }
    // With no packets the parameters come from the first media.
    int first = packets_.empty() ? 0 : packets_.front().media;
    params_ = ff::makeParameters(medias_[static_cast<std::size_t>(first)]->codec().parameters());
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
    return medias_[static_cast<std::size_t>(o.media)]->sample(o.sample).position;
}

bool VideoCopyOutput::layOutIn(const DataFile& file, std::int64_t start) {
    // A first packet shown later than it is decoded means reordered pictures, and the one-unit
    // filling below cannot keep such offsets.
    if (packets_.empty() || packets_.front().dts != packets_.front().pts) {
        return false;
    }
    std::vector<Out> laid;
    laid.reserve(packets_.size());
    std::int64_t pos = start;
    const int media = packets_.front().media;
    const Media& m = *medias_[static_cast<std::size_t>(media)];
    // Byte positions only mean something in the file this media reads from.
    if (&m.data() != &file) {
        return false;
    }
    // Every packet must come from this one media (checked below): one lock for the pass.
    const auto samples = m.lockSamples();
    std::int64_t nextSample = 0; // the media sample expected at `pos`
    auto fill = [&](std::uint32_t upTo, std::int64_t at, std::int64_t& room) {
        // Samples nextSample .. upTo - 1 were left out: put them back for one unit each.
        for (; nextSample < upTo; ++nextSample) {
            const Sample& s = samples[static_cast<std::size_t>(nextSample)];
            // A left-out sample must start where the previous bytes end, and the packet after it
            // must keep at least one unit. Example: a packet for sample 3 at pts 100 with duration
            // 10, while nextSample is 1, places samples 1 and 2 at 100 and 101. The packet itself
            // moves to 102 with duration 8.
            if (s.position != pos || room <= 1) {
                return false;
            }
            laid.push_back(Out{media, static_cast<std::uint32_t>(nextSample), at, at, 1});
            ++at;
            --room;
            pos += s.size;
        }
        return true;
    };
    for (Out o : packets_) {
        // Sample indices must rise strictly; a repeated or earlier sample would need its bytes
        // twice or out of order.
        if (o.media != media || o.sample < nextSample) {
            return false;
        }
        const std::int64_t skipped = static_cast<std::int64_t>(o.sample) - nextSample;
        std::int64_t room = o.duration;
        if (!fill(o.sample, o.pts, room)) {
            return false;
        }
        o.pts += skipped;
        o.dts += skipped;
        o.duration -= skipped;
        const Sample& s = samples[o.sample];
        if (s.position != pos) {
            return false;
        }
        laid.push_back(o);
        pos += s.size;
        nextSample = static_cast<std::int64_t>(o.sample) + 1;
    }
    // Pictures left out at the end follow the last one, one unit each.
    std::int64_t at = laid.back().pts + laid.back().duration;
    std::int64_t room = INT64_MAX;
    // Samples after the last packet are appended, and the bytes must end exactly at the file's
    // end. Only then is the list replaced, so on false the packets stay as the constructor built
    // them.
    if (!fill(static_cast<std::uint32_t>(samples.size()), at, room) || pos != file.end()) {
        return false;
    }
    packets_ = std::move(laid);
    return true;
}

void VideoCopyOutput::usePlaceholders() {
    std::int32_t largest = 0;
    // One lock for each run of packets from the same media.
    const Media* locked = nullptr;
    std::optional<Media::Samples> samples;
    for (const Out& o : packets_) {
        const Media* media = medias_[static_cast<std::size_t>(o.media)].get();
        if (media != locked) {
            // The previous media's lock is released before the next one is taken.
            samples.reset();
            samples.emplace(media->lockSamples());
            locked = media;
        }
        largest = std::max(largest, (*samples)[o.sample].size);
    }
    // The buffer holds the largest sample plus FFmpeg's input padding and is zero-filled; next()
    // gives each packet a reference to it and sets only the size.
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
    const Sample s = m.sample(o.sample);
    av_packet_unref(packet);
    if (zeros_) {
        packet->buf = ff::allocated(av_buffer_ref(zeros_.get()));
        packet->data = zeros_->data;
        packet->size = s.size;
    } else {
        loadSampleData(packet, m, s);
    }
    packet->dts = o.dts;
    packet->pts = o.pts;
    packet->duration = o.duration;
    // The packet was cleared by av_packet_unref above, so only sync samples carry the key flag.
    if (s.sync) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    return true;
}

} // namespace tillowen::movie
