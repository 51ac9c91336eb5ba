/*
 * Decodes a sound media into interleaved PCM of a given PcmForm and serves frame ranges from a
 * buffer. read() keeps decoded frames that start at frame bufferStart_. It seeks when the
 * requested start is before them or more than a second past their end, then calls decodeMore()
 * until the range is covered. decodeMore() feeds samples to the decoder and converts each decoded
 * frame through a resampler made from the first one. Parts not decoded are filled with the form's
 * silence byte.
 */
#include "SoundReader.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Media.h"
#include "MovieError.h"
#include "OpenDecoder.h"
#include "SamplePacket.h"
#include "TimeArithmetic.h"

#include <algorithm>

namespace tillowen::movie {

// The decoder's time base is the media's time scale, so sample times pass through unchanged.
SoundReader::SoundReader(std::shared_ptr<const Media> media, const PcmForm& form)
    : media_(std::move(media)), form_(form), frameBytes_(form.bytesPerFrame()), frame_(ff::makeFrame()),
      packet_(ff::makePacket()) {
    const AVCodecParameters* p = media_->codec().parameters();
    rate_ = p->sample_rate;
    codec_ = openDecoder(p, AVRational{1, static_cast<int>(media_->timeScale())}, 1, "sound decoder");
}

SoundReader::~SoundReader() = default;

void SoundReader::seek(std::int64_t frame) {
    // E.g. frame 96000 at 48000 Hz with time scale 600 gives media time 1200.
    const std::int64_t mediaTime = mulDivTruncated(frame, media_->timeScale(), rate_);
    std::int64_t pi = std::max<std::int64_t>(0, media_->presentationIndexAt(mediaTime));
    pi = std::max<std::int64_t>(0, pi - 1); // one packet early, for codecs that need priming
    const bool empty = media_->sampleCount() == 0;
    // Decoding resumes from the sample the media gives for that presentation index.
    nextSample_ = empty ? 0 : media_->sampleShownAt(static_cast<std::size_t>(pi));
    // Frames still in the decoder from before the seek are dropped.
    avcodec_flush_buffers(codec_.get());
    ended_ = false;
    buffer_.clear();
    // The buffer starts at that sample's time in frames, e.g. pts 1195 at scale 600 and 48000 Hz
    // gives 95600, usually before the requested frame; read() skips the difference.
    bufferStart_ = empty ? 0
                         : mulDivTruncated(media_->sample(static_cast<std::size_t>(nextSample_)).pts(), rate_,
                                           media_->timeScale());
    positioned_ = true;
}

bool SoundReader::decodeMore() {
    while (true) {
        const int rc = avcodec_receive_frame(codec_.get(), frame_.get());
        if (rc == 0) {
            // Made once from the first decoded frame and kept. Input and output rates are equal,
            // so it converts only format and layout.
            if (!swr_) {
                AVChannelLayout out = form_.layout();
                SwrContext* s = nullptr;
                AVChannelLayout in{};
                // A frame without a layout gets the default layout for the decoder's channel
                // count.
                if (frame_->ch_layout.nb_channels > 0) {
                    av_channel_layout_copy(&in, &frame_->ch_layout);
                } else {
                    av_channel_layout_default(&in, codec_->ch_layout.nb_channels);
                }
                swr_alloc_set_opts2(&s, &out, form_.sampleFormat(), frame_->sample_rate, &in,
                                    static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                                    nullptr);
                av_channel_layout_uninit(&in);
                av_channel_layout_uninit(&out);
                swr_.reset(s);
                if (!s || swr_init(s) < 0) {
                    throw MovieError("Cannot convert the sound");
                }
            }
            const std::size_t old = buffer_.size();
            // Room for as many frames as came in; the buffer is then trimmed to what swr_convert
            // returned, or to nothing on an error.
            buffer_.resize(old + static_cast<std::size_t>(frame_->nb_samples * frameBytes_));
            std::uint8_t* dst = buffer_.data() + old;
            const int got =
                swr_convert(swr_.get(), &dst, frame_->nb_samples,
                            const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
            buffer_.resize(old + static_cast<std::size_t>(std::max(got, 0) * frameBytes_));
            av_frame_unref(frame_.get());
            return true;
        }
        // EAGAIN means the decoder wants input: the next sample, or once all are sent, one null
        // packet to drain it.
        if (rc == AVERROR(EAGAIN)) {
            if (nextSample_ >= static_cast<std::int64_t>(media_->sampleCount())) {
                if (ended_) {
                    return false;
                }
                ended_ = true;
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            const Sample s = media_->sample(static_cast<std::size_t>(nextSample_++));
            loadSamplePacket(packet_.get(), *media_, s);
            avcodec_send_packet(codec_.get(), packet_.get());
            continue;
        }
        // Any other code, including end of stream after draining, means nothing more can be
        // decoded.
        return false;
    }
}

void SoundReader::read(std::int64_t start, std::int64_t count, std::vector<std::uint8_t>& out) {
    if (count <= 0) {
        return;
    }
    const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(buffer_.size()) / frameBytes_;
    // Reading on where the last read stopped (or a little ahead) decodes on; anything else seeks.
    if (!positioned_ || start < bufferStart_ || start > bufferEnd + rate_) {
        seek(start);
    }
    const std::int64_t end = start + count;
    // Decodes until the range is covered or the sound runs out.
    while (bufferStart_ + static_cast<std::int64_t>(buffer_.size()) / frameBytes_ < end) {
        if (!decodeMore()) {
            break;
        }
    }
    const std::int64_t have = bufferStart_ + static_cast<std::int64_t>(buffer_.size()) / frameBytes_;
    const std::size_t old = out.size();
    // out grows by count frames of silence, so frames before bufferStart_ or past the decoded
    // sound stay silent.
    out.resize(old + static_cast<std::size_t>(count * frameBytes_), form_.silence());
    // Only the overlap of the request and the buffer is copied.
    const std::int64_t from = std::max(start, bufferStart_);
    const std::int64_t to = std::min(end, have);
    if (to > from) {
        std::copy(buffer_.begin() + (from - bufferStart_) * frameBytes_,
                  buffer_.begin() + (to - bufferStart_) * frameBytes_,
                  out.begin() + static_cast<std::ptrdiff_t>(old) + (from - start) * frameBytes_);
    }
    // Drop what has been read; keep the rest for the next read.
    const std::int64_t drop = std::clamp<std::int64_t>(end - bufferStart_, 0, have - bufferStart_);
    buffer_.erase(buffer_.begin(), buffer_.begin() + drop * frameBytes_);
    bufferStart_ += drop;
}

} // namespace tillowen::movie
