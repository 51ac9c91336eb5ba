#include "MovieWriter.h"

#include "CodecDescription.h"
#include "Compressors.h"
#include "DataFile.h"
#include "EmptyTrackOutput.h"
#include "FrameEncoder.h"
#include "FramePlan.h"
#include "InPlaceIo.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "PcmForm.h"
#include "QuietLog.h"
#include "SoundRenderOutput.h"
#include "Track.h"
#include "Transcoder.h"
#include "VideoCopyOutput.h"
#include "VideoEncoderFactory.h"
#include "VideoRenderOutput.h"

extern "C" {
#include <libavutil/bswap.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>

namespace tillowen::movie {
namespace {

void check(int rc, const std::string& what) {
    if (rc < 0) {
        throw MovieError(what + ": " + ff::errorText(rc));
    }
}

// A new stream of the muxer `raw` (of `format`) for samples of those parameters.
void addStream(AVFormatContext* raw, const char* format, const AVCodecParameters* parameters,
               AVRational timeBase) {
    AVStream* st = avformat_new_stream(raw, nullptr);
    if (!st) {
        throw MovieError("Out of memory");
    }
    check(avcodec_parameters_copy(st->codecpar, parameters), "Cannot describe a track");
    // Keep the sample description's code when QuickTime files use it for this codec (or it is
    // one of our compressors' codes); otherwise the muxer picks the usual one.
    const unsigned tag = st->codecpar->codec_tag;
    if (std::strcmp(format, "mov") != 0) {
        st->codecpar->codec_tag = 0; // other containers name codecs their own way
    } else if (tag != 0 && av_codec_get_id(raw->oformat->codec_tag, tag) != st->codecpar->codec_id) {
        const auto* ours = VideoEncoderFactory::find(FourCC(av_bswap32(tag)));
        const AVCodec* encoder = ours ? avcodec_find_encoder_by_name(ours->encoder) : nullptr;
        if (!encoder || encoder->id != st->codecpar->codec_id) {
            st->codecpar->codec_tag = 0;
        }
    }
    st->time_base = timeBase;
    // Codes such as 'mjpa' are QuickTime's own but not in FFmpeg's list for the muxer.
    raw->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
}

// Whether a file of `format` holds samples of these parameters as they are: its muxer is asked to
// begin a file of that one track, in memory. A refusal is an answer, which the muxer need not
// print.
bool holdsAsTheyAre(const char* format, const AVCodecParameters* parameters, AVRational timeBase) {
    const QuietLog quiet;
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, format, nullptr), "Cannot start writing");
    ff::OutputPtr context(raw);
    addStream(raw, format, parameters, timeBase);
    check(avio_open_dyn_buf(&raw->pb), "Out of memory");
    const int rc = avformat_write_header(raw, nullptr);
    std::uint8_t* bytes = nullptr;
    avio_close_dyn_buf(raw->pb, &bytes);
    raw->pb = nullptr;
    av_free(bytes);
    return rc >= 0;
}

// A mov muxer for the outputs, writing to `io` (or to `path` when io is null).
struct Muxer {
    ff::OutputPtr context;
    std::vector<AVStream*> streams;
    std::filesystem::path file; // for messages

    Muxer() = default;
    Muxer(Muxer&&) = default;
    Muxer& operator=(Muxer&&) = delete;
    // A file the muxer opened itself is closed on every way out, a failed write's included.
    ~Muxer() {
        if (context && !(context->flags & AVFMT_FLAG_CUSTOM_IO)) {
            avio_closep(&context->pb);
        }
    }
};

Muxer openMuxer(const std::vector<OutputTrack>& outputs, const std::filesystem::path& file, AVIOContext* io,
                const char* format = "mov") {
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, format, io ? nullptr : file.c_str()),
          "Cannot start writing");
    Muxer m;
    m.context.reset(raw);
    m.file = file;
    for (const OutputTrack& track : outputs) {
        addStream(raw, format, track.output->parameters(), track.output->timeBase());
        m.streams.push_back(raw->streams[raw->nb_streams - 1]);
    }
    if (io) {
        raw->pb = io;
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    return m;
}

ff::Dictionary muxerOptions(const Movie& movie, const std::vector<OutputTrack>& outputs, bool fastStart) {
    ff::Dictionary opts;
    if (movie.timeScale() > 0 && movie.timeScale() <= 0x7fffffff) {
        opts.set("movie_timescale", movie.timeScale());
    }
    int videos = 0;
    int videoScale = 0;
    for (const OutputTrack& track : outputs) {
        const TrackOutput* out = track.output.get();
        if (out->parameters()->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++videos;
            videoScale = out->timeBase().den / std::max(1, out->timeBase().num);
        }
    }
    if (videos == 1 && videoScale > 0) {
        // Per-picture durations stay exact in the movie's own units.
        opts.set("video_track_timescale", videoScale);
    }
    if (fastStart) {
        opts.set("movflags", "+faststart");
    }
    return opts;
}

void writePacket(Muxer& m, std::size_t index, TrackOutput& out, AVPacket* pkt) {
    pkt->stream_index = static_cast<int>(index);
    av_packet_rescale_ts(pkt, out.timeBase(), m.streams[index]->time_base);
    const int rc = av_write_frame(m.context.get(), pkt);
    if (rc < 0) {
        throw MovieError::aboutFile("Cannot write", m.file, ff::errorText(rc));
    }
}

// Writes the packets of `outputs` (from `first` on) in time order, telling `progress` (when set)
// how far the movie's duration `total` (seconds) is written.
void writeInterleaved(Muxer& m, std::vector<OutputTrack>& outputs, std::size_t first,
                      const std::function<bool(double)>& progress = {}, double total = 0) {
    ff::PacketPtr pkt = ff::makePacket();
    const auto report = [&progress](double fraction) {
        if (progress && progress(std::clamp(fraction, 0.0, 1.0))) {
            throw MovieError("Cancelled");
        }
    };
    report(0.0);
    while (true) {
        std::size_t best = outputs.size();
        std::int64_t bestDts = 0;
        for (std::size_t i = first; i < outputs.size(); ++i) {
            const std::int64_t dts = outputs[i].output->peekDts();
            if (dts == TrackOutput::kDone) {
                continue;
            }
            if (best == outputs.size() || av_compare_ts(dts, outputs[i].output->timeBase(), bestDts,
                                                        outputs[best].output->timeBase()) < 0) {
                best = i;
                bestDts = dts;
            }
        }
        if (best == outputs.size()) {
            report(1.0);
            return;
        }
        if (total > 0) {
            report(static_cast<double>(bestDts) * av_q2d(outputs[best].output->timeBase()) / total);
        }
        if (!outputs[best].output->next(pkt.get())) {
            continue;
        }
        writePacket(m, best, *outputs[best].output, pkt.get());
    }
}

// The longest time unit that every picture's start and duration is a whole number of (movie time):
// containers with a fixed picture rate (AVI) declare one picture per such step.
std::int64_t frameStep(const FramePlan& plan) {
    const TimeValue first = plan.frames().front().start;
    std::int64_t step = 0;
    for (const PlannedFrame& f : plan.frames()) {
        step = std::gcd(step, std::gcd(f.start - first, f.duration));
    }
    return std::clamp<std::int64_t>(step, 0, 0x7fffffff);
}

// No output has a sample. QuickTime's muxer leaves out tracks without samples unless it writes its
// header for fragments, which with no samples to follow is the plain header, the tracks described.
bool allEmpty(const std::vector<OutputTrack>& outputs) {
    return std::all_of(outputs.begin(), outputs.end(),
                       [](const auto& out) { return out.output->peekDts() == TrackOutput::kDone; });
}

// Whether a file of `format` holds every picture the plan shows as it is.
bool holdsPictures(const char* format, const Track& track, const FramePlan& plan) {
    std::vector<int> asked;
    for (const PlannedFrame& f : plan.frames()) {
        if (std::find(asked.begin(), asked.end(), f.media) != asked.end()) {
            continue;
        }
        asked.push_back(f.media);
        const Media& media = *track.medias()[static_cast<std::size_t>(f.media)];
        if (!holdsAsTheyAre(format, media.codec().parameters(),
                            AVRational{1, static_cast<int>(media.timeScale())})) {
            return false;
        }
    }
    return true;
}

} // namespace

MovieWriter::MovieWriter(const Movie& movie) : movie_(movie) {}
MovieWriter::~MovieWriter() = default;

std::vector<OutputTrack> MovieWriter::makeOutputs(const FlattenOptions& options) const {
    std::vector<OutputTrack> outputs;
    const auto add = [&](std::unique_ptr<TrackOutput> output, AVRational step) {
        outputs.push_back({std::move(output), step});
    };
    const AVRational movieBase{1, static_cast<int>(movie_.timeScale())};
    for (const auto& track : movie_.tracks()) {
        if (track->isVideo() && track->medias().empty() && track->recordingVideo()) {
            // A recording without pictures still keeps its (empty) video track.
            FrameEncoder encoder(track->compressionType(), track->compressionQuality(), track->width(),
                                 track->height(), movieBase, 1, true);
            add(std::make_unique<EmptyTrackOutput>(encoder.description()->parameters(), movieBase), {0, 1});
            continue;
        }
        if (track->medias().empty() || track->duration() <= 0) {
            continue; // an empty track has nothing to describe it
        }
        if (track->isVideo()) {
            FramePlan plan(*track);
            if (plan.frames().empty()) {
                continue;
            }
            const AVRational step{static_cast<int>(frameStep(plan)), movieBase.den};
            if (options.format == "mov" && !holdsPictures("mov", *track, plan)) {
                // Pictures a QuickTime file cannot hold (VP8, VP9) are encoded again, with the
                // compressor asked for at its best, as an export renders them.
                const FourCC asked(options.compressor);
                const bool installed = !options.compressor.empty() && Compressors::isAvailable(asked);
                add(std::make_unique<VideoRenderOutput>(*track, plan, installed ? asked : FourCC(), 100.0),
                    step);
            } else if (plan.copyable() || plan.wholeMedia()) {
                add(std::make_unique<VideoCopyOutput>(*track, plan), step);
            } else {
                add(std::make_unique<VideoRenderOutput>(*track, plan), step);
            }
        } else if (track->isSound()) {
            add(std::make_unique<SoundRenderOutput>(*track), {0, 1});
        }
    }
    if (outputs.empty()) {
        // Everything was cut away: the tracks stay, described and without samples, so the file
        // is still a movie of the same kind.
        for (const auto& track : movie_.tracks()) {
            if (track->medias().empty()) {
                continue;
            }
            const Media& media = *track->medias().front();
            if (track->isVideo()) {
                add(std::make_unique<EmptyTrackOutput>(media.codec().parameters(), movieBase), {0, 1});
            } else if (track->isSound()) {
                // Sound is written as PCM, as SoundRenderOutput writes it.
                const int rate = media.sampleRate() > 0 ? media.sampleRate() : 48000;
                ff::ParametersPtr pcm = ff::makeParameters();
                PcmForm::of(media.codec().parameters()).describe(pcm.get(), rate);
                add(std::make_unique<EmptyTrackOutput>(pcm.get(), AVRational{1, rate}), {0, 1});
            }
        }
    }
    if (outputs.empty()) {
        throw MovieError("The movie has nothing to write");
    }
    return outputs;
}

void MovieWriter::write(const std::filesystem::path& path, const FlattenOptions& options,
                        const std::string& finalName) {
    // Messages name the file the user chose, not the temporary one it is written as.
    const std::filesystem::path shown = finalName.empty() ? path : path.parent_path() / finalName;
    if (Transcoder::handles(options.format)) {
        // Other codecs: the samples go straight from the movie's media into the new encoders.
        auto outputs = makeOutputs(options);
        Transcoder::convert({outputs, movie_.durationSeconds()}, path, options.format, options.progress,
                            finalName.empty() ? path.filename().string() : finalName);
        return;
    }
    static const char* const kFormats[] = {"mov", "avi", "matroska"};
    const auto known = std::find(std::begin(kFormats), std::end(kFormats), options.format);
    if (known == std::end(kFormats)) {
        throw MovieError("Unsupported movie format " + options.format);
    }
    auto outputs = makeOutputs(options);
    if (options.format != "mov") {
        // Tracks whose samples the container cannot hold are left out.
        const AVOutputFormat* container = av_guess_format(*known, nullptr, nullptr);
        for (std::size_t i = outputs.size(); i-- > 0;) {
            if (avformat_query_codec(container, outputs[i].output->parameters()->codec_id,
                                     FF_COMPLIANCE_NORMAL) != 1) {
                outputs.erase(outputs.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (outputs.empty()) {
            throw MovieError("The movie has nothing this format can hold");
        }
    }
    Muxer m = openMuxer(outputs, path, nullptr, *known);
    m.file = shown;
    if (options.format == "avi") {
        // AVI counts pictures at one fixed rate: one picture per step (a picture that lasts several
        // steps is repeated by the muxer), rather than one per unit of the movie's time scale.
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const AVRational step = outputs[i].frameStep;
            if (step.num > 0) {
                av_reduce(&m.streams[i]->time_base.num, &m.streams[i]->time_base.den, step.num, step.den,
                          0x7fffffff);
            }
        }
    }
    const auto writing = [&shown](int rc) {
        if (rc < 0) {
            throw MovieError::aboutFile("Cannot write", shown, ff::errorText(rc));
        }
    };
    writing(avio_open(&m.context->pb, path.c_str(), AVIO_FLAG_WRITE));
    const bool empty = allEmpty(outputs);
    ff::Dictionary opts = muxerOptions(movie_, outputs, options.fastStart && !empty);
    if (empty && *known == std::string("mov")) {
        av_dict_set(opts.address(), "movflags", "+empty_moov", AV_DICT_APPEND);
    }
    writing(avformat_write_header(m.context.get(), opts.address()));
    writeInterleaved(m, outputs, 0, options.progress, movie_.durationSeconds());
    writing(av_write_trailer(m.context.get()));
    writing(m.context->pb->error);
    writing(avio_closep(&m.context->pb));
}

bool MovieWriter::commitInPlace(DataFile& file, std::int64_t dataStart, std::string* leftOut) {
    auto outputs = makeOutputs();
    // What the file holds before anything is written: its data end and its file header, which
    // the muxer patches (the data's size) before it writes the movie header.
    const std::int64_t dataEnd = file.end();
    std::vector<std::uint8_t> header(static_cast<std::size_t>(std::clamp<std::int64_t>(dataStart, 0, 4096)));
    if (!header.empty()) {
        file.read(0, static_cast<std::int32_t>(header.size()), header.data());
    }
    std::string failure;
    try {
        return writeInPlace(file, dataStart, outputs);
    } catch (const MovieError& e) {
        if (outputs.size() <= 1) {
            throw;
        }
        failure = e.what();
    }
    // The sound or the header did not fit after the pictures: the pictures alone. Their header
    // goes where the failed write began, into the room kept for it, which stays taken until then
    // (another program may be filling the same disk).
    const bool allSound = std::all_of(outputs.begin() + 1, outputs.end(), [](const auto& out) {
        return out.output->parameters()->codec_type == AVMEDIA_TYPE_AUDIO;
    });
    file.forgetAfter(dataEnd);
    file.writeAt(0, header.data(), header.size());
    outputs = makeOutputs();
    outputs.resize(1);
    if (!writeInPlace(file, dataStart, outputs)) {
        throw MovieError(failure);
    }
    if (leftOut) {
        *leftOut =
            (allSound ? "The sound could not be kept: " : "Only the pictures could be kept: ") + failure;
    }
    return true;
}

bool MovieWriter::writeInPlace(DataFile& file, std::int64_t dataStart, std::vector<OutputTrack>& outputs) {
    auto* first = dynamic_cast<VideoCopyOutput*>(outputs.front().output.get());
    if (!first || !first->layOutIn(file, dataStart)) {
        return false;
    }
    first->usePlaceholders();
    InPlaceIo io(&file);
    Muxer m = openMuxer(outputs, file.path(), io.context());
    ff::Dictionary opts = muxerOptions(movie_, outputs, false);
    io.setPhase(InPlaceIo::Phase::Compare);
    const int rc = avformat_write_header(m.context.get(), opts.address());
    avio_flush(io.context());
    if (rc < 0 || io.mismatch() || io.position() != dataStart) {
        return false;
    }
    // The recorded pictures are in the file already: the muxer only learns where.
    io.setPhase(InPlaceIo::Phase::Skip);
    ff::PacketPtr pkt = ff::makePacket();
    while (first->peekDts() != TrackOutput::kDone) {
        const std::int64_t expected = first->nextPosition();
        first->next(pkt.get());
        if (io.position() != expected) {
            return false;
        }
        writePacket(m, 0, *first, pkt.get());
    }
    avio_flush(io.context());
    if (io.position() != file.end()) {
        return false;
    }
    io.setPhase(InPlaceIo::Phase::Write);
    try {
        writeInterleaved(m, outputs, 1);
        int rc = av_write_trailer(m.context.get());
        avio_flush(io.context());
        if (rc >= 0) {
            rc = io.context()->error;
        }
        if (rc < 0) {
            throw MovieError::aboutFile("Cannot write", file.path(), ff::errorText(rc));
        }
    } catch (const MovieError&) {
        // FFmpeg only heard "I/O error"; the file knows what the system said.
        if (!io.failure().empty()) {
            throw MovieError(io.failure());
        }
        throw;
    }
    // The file ends at the movie header: the room kept for it goes back to the disk.
    file.releaseRoom();
    file.sync();
    return true;
}

std::int64_t MovieWriter::writeRecordingHeader(DataFile& file) {
    // The QuickTime file header does not depend on the tracks: write it with a stand-in track.
    InPlaceIo io(nullptr);
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, "mov", nullptr), "Cannot start writing");
    ff::OutputPtr context(raw);
    AVStream* st = avformat_new_stream(raw, nullptr);
    if (!st) {
        throw MovieError("Out of memory");
    }
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    st->codecpar->format = AV_PIX_FMT_RGB24;
    st->codecpar->width = 16;
    st->codecpar->height = 16;
    st->time_base = AVRational{1, 600};
    raw->pb = io.context();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    check(avformat_write_header(raw, nullptr), "Cannot write the file header");
    avio_flush(io.context());
    const auto& bytes = io.memory();
    file.writeAt(0, bytes.data(), bytes.size());
    return static_cast<std::int64_t>(bytes.size());
}

} // namespace tillowen::movie
