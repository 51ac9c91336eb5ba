/*
 * Writes a movie's track outputs to a new file in one of a few formats. A Target names the
 * container and encoders, and a Conversion holds a lane for pictures and one for sound. Each lane
 * decodes its track's packets, converts the frames (swscale for pictures, swresample and a sample
 * FIFO for sound) and encodes them into a stream of the output. run must follow construction: it
 * writes the header, pulls packets from whichever lane comes next in time, then flushes decoders,
 * held pictures, FIFOs and encoders before the trailer. A progress callback returning true cancels
 * by throwing.
 */
#include "Transcoder.h"
#include "OpenDecoder.h"

#include "Ffmpeg.h"
#include "MovieError.h"
#include "PictureSequence.h"
#include "TrackOutput.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <algorithm>
#include <cctype>
#include <vector>

namespace tillowen::movie {

namespace {

// What each format is written with.
struct Target {
    const char* format;
    const char* container;
    const char* video; // encoder, or null: no pictures
    AVPixelFormat pixels;
    const char* sound; // encoder, or null: no sound
};
// png writes through image2, which makes a folder of numbered picture files; a null encoder leaves
// that kind of track out.
constexpr Target kTargets[] = {
    {"mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, "aac"},
    {"webm", "webm", "libvpx", AV_PIX_FMT_YUV420P, "libvorbis"},
    {"gif", "gif", "gif", AV_PIX_FMT_RGB8, nullptr},
    {"wav", "wav", nullptr, AV_PIX_FMT_NONE, "pcm_s16le"},
    {"png", "image2", "png", AV_PIX_FMT_RGB24, nullptr},
};

// An exact, case-sensitive match on the format name; null for any other.
const Target* targetFor(const std::string& format) {
    for (const auto& t : kTargets) {
        if (format == t.format) {
            return &t;
        }
    }
    return nullptr;
}

void check(int rc, const std::string& what) {
    if (rc < 0) {
        throw MovieError(what + ": " + ff::errorText(rc));
    }
}

// Pictures that use the whole range of levels, as JPEG's do, rather than video's 16 to 235.
bool fullRange(int format, AVColorRange range) {
    return range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P;
}

// Whether the layout is in the encoder's list (which ends with a layout of no channels).
bool takesLayout(const AVChannelLayout* list, const AVChannelLayout& layout) {
    // Stops at the zero-channel terminator; layouts are compared in full, so the same channel
    // count in another order does not match.
    for (; list->nb_channels != 0; ++list) {
        if (av_channel_layout_compare(list, &layout) == 0) {
            return true;
        }
    }
    return false;
}

struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// One track on its way from the movie's samples to the new file.
struct Lane {
    TrackOutput* in = nullptr;
    AVStream* out = nullptr;
    ff::CodecPtr decoder;
    ff::CodecPtr encoder;
    ff::SwsPtr sws;
    ff::SwrPtr swr;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    std::int64_t samplesOut = 0;
    std::int64_t lastPts = AV_NOPTS_VALUE;
    std::int64_t frameDuration = 0; // encoder units; given to packets that come without one
    // The last picture, held back until the next one shows that it gets a time of its own in the
    // file: one that falls in the same unit of the file's time base replaces it.
    ff::FramePtr held;
    std::int64_t heldTick = 0; // its time in the file's time base
};

class Conversion {
public:
    Conversion(const Transcoder::Source& source, const std::filesystem::path& output, const Target& target,
               const std::function<bool(double)>& progress, const std::string& name)
        : target_(target), progress_(progress), shown_(output.parent_path() / name), total_(source.seconds) {
        std::string url = output.string();
        // For a picture sequence the output path becomes a folder: whatever stands there is
        // removed, a failure to remove being ignored, and the muxer is given a numbered name
        // pattern inside it.
        if (std::string(target.container) == "image2") {
            std::error_code ec;
            std::filesystem::remove(output, ec);
            std::filesystem::create_directory(output);
            url = (output / pictureNames(name)).string();
        }
        AVFormatContext* o = nullptr;
        check(avformat_alloc_output_context2(&o, nullptr, target.container, url.c_str()),
              "Cannot start writing");
        out_.reset(o);
        // Only the first suitable track of each kind is written.
        if (target.video) {
            const std::size_t index = firstTrack(source, AVMEDIA_TYPE_VIDEO);
            if (index < source.tracks.size()) {
                openVideo(*source.tracks[index].output, source.tracks[index].frameStep);
            }
        }
        if (target.sound) {
            const std::size_t index = firstTrack(source, AVMEDIA_TYPE_AUDIO);
            if (index < source.tracks.size()) {
                openSound(*source.tracks[index].output);
            }
        }
        // The message names the pictures when the target writes them, else the sound.
        if (!video_ && !sound_) {
            throw MovieError(target.video ? "The movie has no pictures to write"
                                          : "The movie has no sound to write");
        }
        // Muxers that open their own files (AVFMT_NOFILE, as image2) get no pb here.
        if (!(out_->oformat->flags & AVFMT_NOFILE)) {
            const int rc = avio_open(&out_->pb, url.c_str(), AVIO_FLAG_WRITE);
            if (rc < 0) {
                throw MovieError::aboutFile("Cannot write", shown_, ff::errorText(rc));
            }
        }
    }

    ~Conversion() {
        if (started_ && !finished_) {
            // Abandoned (a failure, a cancel): some muxers (GIF's) keep a packet until their
            // trailer, and free it only there. The file is not kept.
            av_write_trailer(out_.get());
        }
        // Still open only when run did not reach its own close.
        if (out_ && out_->pb) {
            avio_closep(&out_->pb);
        }
    }

    void run() {
        // started_ is set only once the header exists, so the destructor writes a trailer only
        // after a header.
        writing(avformat_write_header(out_.get(), nullptr));
        started_ = true;
        ff::PacketPtr pkt = ff::makePacket();
        report(0);
        // The tracks' samples in time order, as a file would hold them.
        while (Lane* lane = nextLane()) {
            if (total_ > 0) {
                // Progress is the time of the next packet over the whole length. Example: dts
                // 96000 in 1/48000 is 2 s, which of 10 s reports 0.2.
                report(static_cast<double>(lane->in->peekDts()) * av_q2d(lane->in->timeBase()) / total_);
            }
            if (lane->in->next(pkt.get())) {
                decode(*lane, pkt.get());
            }
            av_packet_unref(pkt.get());
        }
        // Order matters: sending no packet flushes the decoder, whose last frames can replace the
        // held picture or fill the FIFO. So the held picture and then the FIFO's remainder go to
        // the encoder, the last frame possibly short, before it is flushed.
        for (Lane* lane : {video_.get(), sound_.get()}) {
            if (lane) {
                decode(*lane, nullptr);
                if (lane->held) {
                    encode(*lane, lane->held.get());
                }
                if (lane->fifo) {
                    drainFifo(*lane, true);
                }
                encode(*lane, nullptr);
            }
        }
        // Set before the trailer so that a failing trailer is not written again by the destructor.
        finished_ = true;
        writing(av_write_trailer(out_.get()));
        if (out_->pb) {
            // Errors of buffered writes show in pb->error rather than in the calls that made them.
            writing(out_->pb->error);
            writing(avio_closep(&out_->pb));
        }
        report(1);
    }

private:
    // The pattern of a picture sequence's names: the folder's name without a ".png" of its own, a
    // five-digit number from 1, ".png". A "%" in the name stays one.
    static std::string pictureNames(const std::string& folder) {
        // The muxer reads the name as a printf-like pattern, so a "%" is doubled. Example: stem
        // "a%b" gives "a%%b_%05d.png".
        const std::string stem = PictureSequencePlace::pictureStem(folder);
        std::string pattern;
        for (char ch : stem) {
            pattern += ch == '%' ? std::string("%%") : std::string(1, ch);
        }
        return pattern + "_%05d.png";
    }

    // A failure writing the new file, in the system's words.
    void writing(int rc) const {
        if (rc < 0) {
            throw MovieError::aboutFile("Cannot write", shown_, ff::errorText(rc));
        }
    }

    void report(double fraction) {
        // The MovieError unwinds through run, and the destructor then writes the trailer and
        // closes the file.
        if (progress_ && progress_(std::clamp(fraction, 0.0, 1.0))) {
            throw MovieError("Cancelled");
        }
    }

    // The first track of that kind that has samples, else the first of that kind, else none (the
    // number of tracks).
    static std::size_t firstTrack(const Transcoder::Source& source, AVMediaType type) {
        // peekDts is asked of each track of the kind up to the one returned; as the index only
        // grows, `any` keeps the first of the kind.
        const std::size_t none = source.tracks.size();
        std::size_t any = none;
        for (std::size_t i = 0; i < source.tracks.size(); ++i) {
            TrackOutput& track = *source.tracks[i].output;
            if (track.parameters()->codec_type != type) {
                continue;
            }
            if (track.peekDts() != TrackOutput::kDone) {
                return i;
            }
            any = std::min(any, i);
        }
        return any;
    }

    // The lane whose next sample comes first, or null when all are done.
    Lane* nextLane() {
        Lane* best = nullptr;
        std::int64_t bestDts = 0;
        for (Lane* lane : {video_.get(), sound_.get()}) {
            // Times in the lanes' own time bases are compared exactly; on a tie the pictures'
            // lane, asked first, wins. Example: 300 in 1/600 and 24000 in 1/48000 are both 0.5 s,
            // so the pictures go first.
            const std::int64_t dts = lane ? lane->in->peekDts() : TrackOutput::kDone;
            if (dts != TrackOutput::kDone &&
                (!best || av_compare_ts(dts, lane->in->timeBase(), bestDts, best->in->timeBase()) < 0)) {
                best = lane;
                bestDts = dts;
            }
        }
        return best;
    }

    std::unique_ptr<Lane> openLane(TrackOutput& track, const char* encoderName, int decoderThreads) {
        auto lane = std::make_unique<Lane>();
        lane->in = &track;
        const AVCodec* enc = avcodec_find_encoder_by_name(encoderName);
        if (!enc) {
            throw MovieError(std::string("No codec for ") + encoderName);
        }
        lane->decoder = openDecoder(track.parameters(), track.timeBase(), decoderThreads, "decoder");
        lane->encoder.reset(avcodec_alloc_context3(enc));
        if (!lane->encoder) {
            throw MovieError("Out of memory");
        }
        // Containers that keep codec setup in their header need this flag before finishLane opens
        // the encoder.
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) {
            lane->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        return lane;
    }

    void finishLane(Lane& lane, AVDictionary** options) {
        check(avcodec_open2(lane.encoder.get(), lane.encoder->codec, options), "Cannot start the encoder");
        lane.out = avformat_new_stream(out_.get(), nullptr);
        if (!lane.out) {
            throw MovieError("Out of memory");
        }
        // Copied from the opened encoder, so setup data made at opening reaches the header.
        check(avcodec_parameters_from_context(lane.out->codecpar, lane.encoder.get()),
              "Cannot describe a track");
        // The muxer may change a stream's time base when the header is written, which is why
        // encode rescales packets and convertPicture measures ticks in lane.out->time_base once
        // run has begun.
        lane.out->time_base = lane.encoder->time_base;
    }

    void openVideo(TrackOutput& track, AVRational step) {
        // As many decoding threads as the system likes: the pictures are decoded as fast as the
        // encoder takes them.
        video_ = openLane(track, target_.video, 0);
        AVCodecContext* d = video_->decoder.get();
        AVCodecContext* e = video_->encoder.get();
        const bool even = target_.pixels == AV_PIX_FMT_YUV420P;
        // 4:2:0 needs even sizes, so an odd edge pixel is dropped, with 2 as the least. Example:
        // 641×481 becomes 640×480, and 1×1 becomes 2×2; the scaler stretches to fit.
        e->width = even ? std::max(2, d->width & ~1) : d->width;
        e->height = even ? std::max(2, d->height & ~1) : d->height;
        e->pix_fmt = target_.pixels;
        if (std::string(target_.video) == "libx264" && fullRange(d->pix_fmt, d->color_range)) {
            // Full-range pictures (Motion JPEG's) stay so: no levels lost to a squeeze into video
            // range, and most pictures go to the encoder as they were decoded.
            e->color_range = AVCOL_RANGE_JPEG;
        }
        // A fine time base: with a coarse one (1/15) the delay of reordered frames costs MPEG-4's
        // edit list a whole frame.
        e->time_base = AVRational{1, 90000};
        if (step.num > 0 && step.den > 0) {
            // The frame rate is the step turned over. Example: a step of 1/30 s gives 30/1; no
            // step leaves the rate unset.
            av_reduce(&e->framerate.num, &e->framerate.den, step.den, step.num, 0x7fffffff);
        }
        e->sample_aspect_ratio = AVRational{1, 1};
        // Example: at 30/1 one frame is 3000 units of 1/90000.
        if (e->framerate.num > 0 && e->framerate.den > 0) {
            // Without it the last picture would have no length, and MPEG-4's edit list would end
            // where it starts.
            video_->frameDuration = av_rescale_q(1, av_inv_q(e->framerate), e->time_base);
        }
        ff::Dictionary opts;
        // Options go by encoder name; the others (gif, png) get none.
        if (std::string(target_.video) == "libx264") {
            opts.set("crf", "18");
            opts.set("preset", "medium");
        } else if (std::string(target_.video) == "libvpx") {
            e->bit_rate = 4'000'000;
            opts.set("crf", "8");
        }
        finishLane(*video_, opts.address());
    }

    void openSound(TrackOutput& track) {
        sound_ = openLane(track, target_.sound, 1);
        AVCodecContext* d = sound_->decoder.get();
        AVCodecContext* e = sound_->encoder.get();
        const AVCodec* codec = e->codec;
        // The encoder's first listed sample format, or signed 16-bit when it lists none.
        e->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        e->sample_rate = d->sample_rate > 0 ? d->sample_rate : 48000;
        // A layout of unknown order, or of no channels, becomes the default layout of as many
        // channels, at least one.
        if (d->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || d->ch_layout.nb_channels == 0) {
            av_channel_layout_default(&e->ch_layout, std::max(1, d->ch_layout.nb_channels));
        } else {
            check(av_channel_layout_copy(&e->ch_layout, &d->ch_layout), "Cannot describe the sound");
        }
        // Example: a two-channel layout the encoder does not list takes its first listed
        // two-channel layout; a count it lists none of falls back to default stereo.
        if (codec->ch_layouts && !takesLayout(codec->ch_layouts, e->ch_layout)) {
            // An encoder of a few layouts (AAC's) gets one of as many channels, else stereo.
            const AVChannelLayout* like = codec->ch_layouts;
            while (like->nb_channels != 0 && like->nb_channels != e->ch_layout.nb_channels) {
                ++like;
            }
            av_channel_layout_uninit(&e->ch_layout);
            if (like->nb_channels != 0) {
                check(av_channel_layout_copy(&e->ch_layout, like), "Cannot describe the sound");
            } else {
                av_channel_layout_default(&e->ch_layout, 2);
            }
        }
        // Sound times in the encoder are sample counts, which drainFifo relies on.
        e->time_base = AVRational{1, e->sample_rate};
        if (std::string(target_.sound) != "pcm_s16le") {
            e->bit_rate = 192'000;
        }
        finishLane(*sound_, nullptr);
        SwrContext* swr = nullptr;
        AVChannelLayout inLayout{};
        if (d->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&inLayout, d->ch_layout.nb_channels);
        } else {
            av_channel_layout_copy(&inLayout, &d->ch_layout);
        }
        // From the decoder's format, layout and rate to the encoder's; an input layout of unknown
        // order gets the default order for its count.
        const int rc = swr_alloc_set_opts2(&swr, &e->ch_layout, e->sample_fmt, e->sample_rate, &inLayout,
                                           d->sample_fmt, d->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        sound_->swr.reset(swr); // owned before anything can throw
        check(rc, "Cannot convert the sound");
        check(swr_init(swr), "Cannot convert the sound");
        // The FIFO starts with room for 4096 samples and grows as it is written; it regroups
        // decoded samples into the encoder's frame size.
        sound_->fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, 4096));
        if (!sound_->fifo) {
            throw MovieError("Out of memory");
        }
    }

    void decode(Lane& lane, const AVPacket* pkt) {
        // A null packet flushes the decoder; EAGAIN and end of stream both end the loop once it
        // has given all it can.
        check(avcodec_send_packet(lane.decoder.get(), pkt), "Cannot decode the movie");
        ff::FramePtr frame = ff::makeFrame();
        while (true) {
            const int rc = avcodec_receive_frame(lane.decoder.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return;
            }
            check(rc, "Cannot decode the movie");
            // Lanes are told apart by identity: the pictures' lane is video_.
            if (&lane == video_.get()) {
                convertPicture(lane, *frame);
            } else {
                convertSound(lane, *frame);
            }
            // Unreferenced so the same frame can be received into again.
            av_frame_unref(frame.get());
        }
    }

    void convertPicture(Lane& lane, const AVFrame& frame) {
        AVCodecContext* e = lane.encoder.get();
        const bool full = e->color_range == AVCOL_RANGE_JPEG;
        ff::FramePtr out = ff::makeFrame();
        // Only when the encoder wants 4:2:0 at the frame's size, the frame is 4:2:0 (YUVJ420P has
        // the same planes) and both agree on range: the decoded picture is then referenced and
        // relabelled, not converted.
        if (e->pix_fmt == AV_PIX_FMT_YUV420P && frame.width == e->width && frame.height == e->height &&
            (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P) &&
            fullRange(frame.format, frame.color_range) == full) {
            // Already what the encoder takes.
            check(av_frame_ref(out.get(), &frame), "Out of memory");
            out->format = e->pix_fmt;
            out->color_range = e->color_range;
            out->pict_type = AV_PICTURE_TYPE_NONE; // the encoder picks its own key pictures
        } else {
            // sws_getCachedContext reuses the context when sizes and formats are unchanged, else
            // frees it and makes another, so ownership goes in by release and comes back by reset.
            lane.sws.reset(sws_getCachedContext(lane.sws.release(), frame.width, frame.height,
                                                static_cast<AVPixelFormat>(frame.format), e->width, e->height,
                                                e->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!lane.sws) {
                throw MovieError("Cannot convert the pictures");
            }
            // For full-range output the scaler writes full range, and reads full range too when
            // the decoded picture is; its other details are kept.
            if (full) {
                int* table = nullptr;
                int* outTable = nullptr;
                int inFull = 0, outFull = 0, brightness = 0, contrast = 0, saturation = 0;
                sws_getColorspaceDetails(lane.sws.get(), &table, &inFull, &outTable, &outFull, &brightness,
                                         &contrast, &saturation);
                inFull = fullRange(frame.format, frame.color_range) ? 1 : inFull;
                sws_setColorspaceDetails(lane.sws.get(), table, inFull, outTable, 1, brightness, contrast,
                                         saturation);
            }
            out->format = e->pix_fmt;
            out->width = e->width;
            out->height = e->height;
            out->color_range = e->color_range;
            check(av_frame_get_buffer(out.get(), 0), "Out of memory");
            sws_scale(lane.sws.get(), frame.data, frame.linesize, 0, frame.height, out->data, out->linesize);
        }
        std::int64_t pts =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        // Times, in the track's time base, must rise for the encoder: a missing one becomes 0 at
        // first, else one past the last, as does one that does not rise. Example: after 5, a frame
        // at 5 or 3 gets 6.
        if (pts == AV_NOPTS_VALUE || (lane.lastPts != AV_NOPTS_VALUE && pts <= lane.lastPts)) {
            pts = lane.lastPts == AV_NOPTS_VALUE ? 0 : lane.lastPts + 1;
        }
        lane.lastPts = pts;
        out->pts = av_rescale_q(pts, lane.in->timeBase(), e->time_base);
        // The picture's time in the file's time base, where close pictures can share a unit.
        const std::int64_t tick = av_rescale_q(out->pts, e->time_base, lane.out->time_base);
        // The held picture is encoded only when this one lands on a later unit; otherwise it is
        // dropped and this one takes its place. Example: in 1/100, pictures at 0.000 s and 0.004 s
        // both fall on 0, so only the second is kept.
        if (lane.held && tick > lane.heldTick) {
            encode(lane, lane.held.get());
        }
        lane.held = std::move(out);
        lane.heldTick = tick;
    }

    void convertSound(Lane& lane, const AVFrame& frame) {
        AVCodecContext* e = lane.encoder.get();
        ff::FramePtr out = ff::makeFrame();
        out->format = e->sample_fmt;
        out->sample_rate = e->sample_rate;
        check(av_channel_layout_copy(&out->ch_layout, &e->ch_layout), "Out of memory");
        // An upper bound from the resampler, which may keep samples back; n is what it actually
        // wrote.
        out->nb_samples = swr_get_out_samples(lane.swr.get(), frame.nb_samples);
        if (out->nb_samples <= 0) {
            return;
        }
        check(av_frame_get_buffer(out.get(), 0), "Out of memory");
        const int n = swr_convert(lane.swr.get(), out->data, out->nb_samples,
                                  const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        check(n, "Cannot convert the sound");
        // Samples collect in the FIFO so the encoder gets frames of its own size.
        check(av_audio_fifo_write(lane.fifo.get(), reinterpret_cast<void**>(out->data), n), "Out of memory");
        drainFifo(lane, false);
    }

    void drainFifo(Lane& lane, bool all) {
        AVCodecContext* e = lane.encoder.get();
        // Encoders with no fixed frame size get 1024 samples a frame.
        const int size = e->frame_size > 0 ? e->frame_size : 1024;
        // Example: with a frame size of 1024 and 2500 samples waiting, two frames go out and 452
        // wait; with `all`, those 452 go as a short last frame.
        while (av_audio_fifo_size(lane.fifo.get()) >= size ||
               (all && av_audio_fifo_size(lane.fifo.get()) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(lane.fifo.get()));
            ff::FramePtr out = ff::makeFrame();
            out->format = e->sample_fmt;
            out->sample_rate = e->sample_rate;
            out->nb_samples = n;
            check(av_channel_layout_copy(&out->ch_layout, &e->ch_layout), "Out of memory");
            check(av_frame_get_buffer(out.get(), 0), "Out of memory");
            check(av_audio_fifo_read(lane.fifo.get(), reinterpret_cast<void**>(out->data), n),
                  "Out of memory");
            // The running sample count, in the encoder's 1/rate time base.
            out->pts = lane.samplesOut;
            lane.samplesOut += n;
            encode(lane, out.get());
        }
    }

    void encode(Lane& lane, const AVFrame* frame) {
        // A null frame flushes the encoder.
        check(avcodec_send_frame(lane.encoder.get(), frame), "Cannot encode");
        ff::PacketPtr pkt = ff::makePacket();
        while (true) {
            const int rc = avcodec_receive_packet(lane.encoder.get(), pkt.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return;
            }
            check(rc, "Cannot encode");
            // Sound lanes keep frameDuration 0, so only pictures get a filled-in duration.
            if (pkt->duration <= 0) {
                pkt->duration = lane.frameDuration;
            }
            pkt->stream_index = lane.out->index;
            av_packet_rescale_ts(pkt.get(), lane.encoder->time_base, lane.out->time_base);
            // The interleaving writer orders the two streams' packets by time before they reach
            // the file.
            writing(av_interleaved_write_frame(out_.get(), pkt.get()));
        }
    }

    // References to the caller's objects; the Conversion is a temporary inside convert, so they
    // outlive it.
    const Target& target_;
    const std::function<bool(double)>& progress_;
    std::filesystem::path shown_; // the file as the user named it, for messages
    double total_ = 0;            // seconds
    ff::OutputPtr out_;
    bool started_ = false;  // the header is written
    bool finished_ = false; // the trailer is being written
    std::unique_ptr<Lane> video_;
    std::unique_ptr<Lane> sound_;
};

} // namespace

bool Transcoder::handles(const std::string& format) {
    return targetFor(format) != nullptr;
}

void Transcoder::convert(const Source& source, const std::filesystem::path& output, const std::string& format,
                         const std::function<bool(double)>& progress, const std::string& name) {
    const Target* target = targetFor(format);
    if (!target) {
        throw MovieError("Unsupported movie format " + format);
    }
    // If run throws, the temporary's destructor still writes a trailer when a header was written,
    // and closes the file.
    Conversion(source, output, *target, progress, name).run();
}

} // namespace tillowen::movie
