#include "MovieOpener.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Ffmpeg.h"
#include "FileReadIo.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "OpenDecoder.h"
#include "SamplePacket.h"
#include "TimeArithmetic.h"
#include "Track.h"
#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <unistd.h>

namespace tillowen::movie {
namespace {

struct StreamState {
    AVStream* stream = nullptr;
    std::int64_t num = 1; // time base numerator: media time = timestamp * num
    std::vector<Sample> samples;
    bool dtsMissing = false; // some packet came without a decoding time
};

using Streams = std::map<int, StreamState>;

std::filesystem::path scratchPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "tillowen-media.XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw MovieError::aboutFile("Cannot create a scratch file in", pattern.substr(0, pattern.rfind('/')),
                                    std::strerror(errno));
    }
    ::close(fd);
    return pattern;
}

// The reader found no movie it knows in the file: which file and what the reader said. The
// program's own message ("Cannot read that Format") goes above it.
MovieError unreadable(const std::filesystem::path& file, const std::string& why) {
    return MovieError("\u201c" + file.string() + "\u201d: " + why);
}

// How much of a QuickTime-family file's own structure is there. Such a file is a row of atoms
// (a size, then a type), and a reader needs its movie header, the 'moov' atom: a recording ended
// by a kill or a power cut has none yet, and a file cut short may end inside it.
enum class QuickTimeHeader {
    NotQuickTime, // the file does not start like one
    Whole,        // the movie header is there, whole
    Missing,      // no movie header, or one the file ends inside
};

// Whether a movie header that the file ends inside (it starts at `at`) still holds all that is
// needed to read its samples: its own header and its tracks, whole, before the part that is gone
// (often no more than the notes that follow the tracks).
bool tracksWhole(const DataFile& file, std::int64_t at) {
    const std::int64_t end = file.end();
    bool movieHeader = false;
    bool track = false;
    while (at + 8 <= end) {
        std::uint8_t head[8] = {};
        if (file.readSome(at, 8, head) < 8) {
            return false;
        }
        const std::int64_t length =
            static_cast<std::int64_t>(std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 |
                                      std::uint32_t{head[2]} << 8 | std::uint32_t{head[3]});
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (length < 8) {
            return false;
        }
        if (length > end - at) {
            // The atom the file ends in: what is cut off must be no track and no movie header.
            return type != "trak" && type != "mvhd" && movieHeader && track;
        }
        movieHeader = movieHeader || type == "mvhd";
        track = track || type == "trak";
        at += length;
    }
    return movieHeader && track;
}

QuickTimeHeader quickTimeHeader(const DataFile& file) {
    const auto word = [](const std::uint8_t* b, int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            v = v << 8 | b[i];
        }
        return v;
    };
    const std::int64_t end = file.end();
    std::int64_t at = 0;
    bool first = true;
    while (at + 8 <= end) {
        std::uint8_t head[16] = {};
        const std::int64_t got =
            file.readSome(at, static_cast<std::int32_t>(std::min<std::int64_t>(16, end - at)), head);
        if (got < 8) {
            break;
        }
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (first) {
            static const char* const kTopLevel[] = {"ftyp", "moov", "mdat", "wide",
                                                    "free", "skip", "pnot", "uuid"};
            if (std::none_of(std::begin(kTopLevel), std::end(kTopLevel),
                             [&](const char* t) { return type == t; })) {
                return QuickTimeHeader::NotQuickTime;
            }
            first = false;
        }
        std::uint64_t length = word(head, 4);
        if (length == 1) {
            length = got >= 16 ? word(head + 8, 8) : 0; // a 64-bit size follows the type
        } else if (length == 0) {
            length = static_cast<std::uint64_t>(end - at); // the atom runs to the end of the file
        }
        const bool within = length >= 8 && length <= static_cast<std::uint64_t>(end - at);
        if (type == "moov") {
            const std::int64_t inside = at + (word(head, 4) == 1 ? 16 : 8);
            return within || tracksWhole(file, inside) ? QuickTimeHeader::Whole : QuickTimeHeader::Missing;
        }
        if (!within) {
            break;
        }
        at += static_cast<std::int64_t>(length);
    }
    return first ? QuickTimeHeader::NotQuickTime : QuickTimeHeader::Missing;
}

// A file open for reading and its demuxer. The demuxer reads through the descriptor that was
// checked as a regular file, never the path again: nothing can be put in the file's place
// between the check and the reading.
struct Input {
    std::shared_ptr<DataFile> file;
    std::unique_ptr<FileReadIo> io;
    ff::InputPtr format; // closed before the reader it uses goes
};

// The demuxer of a file, with its streams found; refuses what is no movie.
Input openInput(const std::filesystem::path& path) {
    // The reader would wait on a named pipe or a device until something writes to it: only a
    // regular file is opened at all.
    std::string refusal;
    int error = 0;
    platform::common::UniqueFd fd =
        platform::common::OpenRegularFile(path.c_str(), O_RDONLY, &refusal, &error);
    if (!fd) {
        throw error == 0 ? unreadable(path, refusal) : MovieError::aboutFile("Cannot open", path, refusal);
    }
    Input input;
    input.file = std::make_shared<DataFile>(path, std::move(fd));
    if (input.file->end() == 0) {
        throw unreadable(path, "the file is empty");
    }
    input.io = std::make_unique<FileReadIo>(input.file);
    AVFormatContext* raw = ff::allocated(avformat_alloc_context());
    raw->pb = input.io->context();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The reader's name for the file, in its messages; a failed open frees the context.
    const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    const auto failed = [&](int code, bool readingHeader) -> MovieError {
        if (input.io->readFailed()) {
            // The disk refused a read: say so in the system's words, not as a format problem.
            return MovieError::aboutFile("Cannot open", path, ff::errorText(code));
        }
        const QuickTimeHeader header = quickTimeHeader(*input.file);
        if (header == QuickTimeHeader::Missing ||
            ((code == AVERROR(EIO) || code == AVERROR_EOF) && input.io->reachedEnd())) {
            // The reader ran out of file before what the file announces: cut short.
            return unreadable(path, "the file ends early");
        }
        if (header == QuickTimeHeader::Whole && readingHeader &&
            (code == AVERROR(ENOMEM) || code == AVERROR_INVALIDDATA)) {
            // Counts in its tables that no memory holds, or tables that contradict themselves.
            return unreadable(path, "its movie header is damaged");
        }
        if (header == QuickTimeHeader::NotQuickTime && readingHeader &&
            (code == AVERROR_INVALIDDATA || code == AVERROR_DEMUXER_NOT_FOUND)) {
            // No reader knows what the file holds: text, random bytes, a file of a few bytes.
            return unreadable(path, "it is not a movie file");
        }
        return unreadable(path, ff::errorText(code));
    };
    if (rc < 0) {
        throw failed(rc, true);
    }
    input.format.reset(raw);
    // A movie header cut short may still read as one with fewer tracks, or with none.
    if (std::strstr(raw->iformat->name, "mov") != nullptr &&
        quickTimeHeader(*input.file) == QuickTimeHeader::Missing) {
        throw unreadable(path, "the file ends early");
    }
    if (const int found = avformat_find_stream_info(raw, nullptr); found < 0) {
        throw failed(found, false);
    }
    return input;
}

} // namespace

// One file being read into a movie. Sample tables keep 64-bit times but 32-bit durations and
// reordering offsets: a time that does not fit is refused with the reason, never wrapped.
class MovieOpener::Opening {
public:
    Opening(const std::filesystem::path& path, AVFormatContext* input)
        : path_(path), input_(input), inPlace_(std::strstr(input->iformat->name, "mov") != nullptr) {}

    // The picture and sound streams worth a track; the others are not read.
    void chooseStreams() {
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            AVStream* st = input_->streams[i];
            const auto type = st->codecpar->codec_type;
            const bool picture =
                type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
            // A damaged file may give a stream no time base or no sample rate: every time of it
            // would be divided by zero, so it is left out.
            const bool timed = st->time_base.num > 0 && st->time_base.den > 0;
            const bool sound = type == AVMEDIA_TYPE_AUDIO && st->codecpar->sample_rate > 0 &&
                               st->codecpar->ch_layout.nb_channels > 0;
            if ((picture || sound) && timed && st->codecpar->codec_id != AV_CODEC_ID_NONE) {
                streams_[static_cast<int>(i)] = StreamState{st, st->time_base.num, {}};
            } else {
                st->discard = AVDISCARD_ALL;
            }
        }
    }

    bool hasStreams() const { return !streams_.empty(); }
    // QuickTime-family files keep each sample's bytes in one piece at its position.
    bool inPlace() const { return inPlace_; }

    // Where the samples' bytes are read from: the file itself (the one the demuxer read), or a
    // scratch copy of them.
    void openData(std::shared_ptr<DataFile> file) {
        if (inPlace_) {
            data_ = std::move(file);
            return;
        }
        const std::filesystem::path scratch = scratchPath();
        data_ = std::make_shared<DataFile>(scratch, DataFile::Mode::Create);
        // The open file keeps the bytes; the name is not needed.
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
    }

    // A QuickTime file already holds its sample table: take it from the demuxer's index instead
    // of reading every sample (a long recording is gigabytes). The index has no reordering
    // offsets, so media with B-frames are read packet by packet. False when it cannot be used.
    bool readIndex() {
        if (!inPlace_) {
            return false;
        }
        for (const auto& [index, s] : streams_) {
            if (s.stream->codecpar->video_delay > 0 || avformat_index_get_entries_count(s.stream) <= 0) {
                return false;
            }
        }
        for (auto& [index, s] : streams_) {
            const int count = avformat_index_get_entries_count(s.stream);
            bool lastOpen = false; // the last sample kept lasts until the next entry's time
            for (int i = 0; i < count; ++i) {
                const AVIndexEntry* e = avformat_index_get_entry(s.stream, i);
                if (e->flags & AVINDEX_DISCARD_FRAME || e->size <= 0) {
                    continue;
                }
                Sample sample;
                sample.position = e->pos;
                sample.size = e->size;
                sample.dts = mediaTime(s, e->timestamp);
                sample.sync = (e->flags & AVINDEX_KEYFRAME) != 0 ||
                              s.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
                if (lastOpen) {
                    s.samples.back().duration = duration(sample.dts - s.samples.back().dts);
                    lastOpen = false;
                }
                if (!inFile(sample.position, sample.size)) {
                    ++dropped_;
                    continue;
                }
                s.samples.push_back(sample);
                lastOpen = true;
            }
            if (lastOpen) {
                // The last sample lasts until the end of the media.
                Sample& last = s.samples.back();
                const std::int64_t first = s.samples.front().dts;
                const std::int64_t end =
                    s.stream->duration != AV_NOPTS_VALUE ? first + mediaTime(s, s.stream->duration) : 0;
                last.duration = duration(end > last.dts ? end - last.dts : 0);
            }
        }
        return true;
    }

    // Reads every packet once for its place and times; samples of other containers are copied
    // into the scratch file on the way. In a QuickTime file a sample whose place lies outside the
    // file fails on its own: the reader has moved past it, and the samples after it are read on,
    // up to as many failures as the file's tables hold samples. A disk that refuses a read ends
    // the reading.
    void readPackets(const FileReadIo& io) {
        std::int64_t tableSamples = 0;
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            tableSamples += std::max(0, avformat_index_get_entries_count(input_->streams[i]));
        }
        std::int64_t read = 0;
        std::int64_t failures = 0;
        ff::PacketPtr pkt = ff::makePacket();
        while (true) {
            if (av_read_frame(input_, pkt.get()) < 0) {
                if (!inPlace_ || io.readFailed() || ++failures + read > tableSamples) {
                    break;
                }
                continue;
            }
            ++read;
            auto it = streams_.find(pkt->stream_index);
            if (it != streams_.end() && pkt->size > 0) {
                try {
                    addPacket(it->second, *pkt);
                } catch (...) {
                    av_packet_unref(pkt.get());
                    throw;
                }
            }
            av_packet_unref(pkt.get());
        }
        for (auto& [index, s] : streams_) {
            if (s.dtsMissing) {
                deriveDecodeTimes(s);
            }
        }
    }

    // The movie's time scale: the picture's own, so cuts fall exactly on frames.
    std::int64_t timeScale() const {
        for (const auto& [index, s] : streams_) {
            if (s.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !s.samples.empty()) {
                return std::clamp<std::int64_t>(s.stream->time_base.den, 1, 1'000'000);
            }
        }
        return 600;
    }

    // One track per stream, all starting at the earliest sample of any of them.
    std::shared_ptr<Movie> makeMovie() {
        const std::int64_t scale = timeScale();
        auto movie = Movie::createInMemory(scale);
        const std::int64_t zeroUs = earliestStartUs();
        for (auto& [index, s] : streams_) {
            addTrack(*movie, s, scale, zeroUs);
        }
        return movie;
    }

    // Samples whose bytes lie past the end of the file (a file cut short after its header, or a
    // damaged sample table) are left out; a file left with none of its samples ends early.
    void checkSamplesLeft() const {
        const bool any = std::any_of(streams_.begin(), streams_.end(),
                                     [](const auto& entry) { return !entry.second.samples.empty(); });
        if (dropped_ > 0 && !any) {
            throw unreadable(path_, "the file ends early");
        }
    }

private:
    [[noreturn]] void refuse(const std::string& why) const { throw unreadable(path_, "it " + why); }

    // Whether a sample's bytes are all in the file read in place.
    bool inFile(std::int64_t position, std::int64_t size) const {
        return position >= 0 && size >= 0 && position <= data_->end() - size;
    }

    // A stream's timestamp in media time (the time base's denominator).
    std::int64_t mediaTime(const StreamState& s, std::int64_t timestamp) const {
        std::int64_t out = 0;
        if (__builtin_mul_overflow(timestamp, s.num, &out)) {
            refuse("has times beyond what a movie can hold");
        }
        return out;
    }

    // A sample's duration or reordering offset, which the sample table keeps in 32 bits.
    std::int32_t duration(std::int64_t t) const {
        if (t < std::numeric_limits<std::int32_t>::min() || t > std::numeric_limits<std::int32_t>::max()) {
            refuse("has a sample lasting longer than a movie can time");
        }
        return static_cast<std::int32_t>(t);
    }

    void addPacket(StreamState& s, const AVPacket& pkt) {
        if (inPlace_ && ((pkt.flags & AV_PKT_FLAG_CORRUPT) || (pkt.pos >= 0 && !inFile(pkt.pos, pkt.size)))) {
            ++dropped_; // read only in part: the file ends inside it
            return;
        }
        Sample sample;
        sample.size = pkt.size;
        if (inPlace_ && pkt.pos >= 0) {
            sample.position = pkt.pos;
        } else if (inPlace_) {
            refuse("has samples without a position");
        } else {
            sample.position = data_->append(pkt.data, static_cast<std::size_t>(pkt.size));
        }
        s.dtsMissing = s.dtsMissing || pkt.dts == AV_NOPTS_VALUE;
        std::int64_t dts = pkt.dts != AV_NOPTS_VALUE ? pkt.dts : pkt.pts;
        std::int64_t pts = pkt.pts != AV_NOPTS_VALUE ? pkt.pts : dts;
        if (dts == AV_NOPTS_VALUE) {
            dts = pts = s.samples.empty() ? 0 : s.samples.back().dts + s.samples.back().duration;
            sample.dts = dts;
        } else {
            sample.dts = mediaTime(s, dts);
        }
        std::int64_t offset = 0;
        if (__builtin_sub_overflow(pts, dts, &offset)) {
            refuse("has times beyond what a movie can hold");
        }
        sample.ctsOffset = duration(mediaTime(s, offset));
        sample.duration = duration(mediaTime(s, pkt.duration));
        sample.sync =
            (pkt.flags & AV_PKT_FLAG_KEY) != 0 || s.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        s.samples.push_back(sample);
    }

    // Decoding times for a stream whose container gave some packets none (Matroska gives the
    // first pictures of reordered video none): the presentation times in rising order, moved back
    // by the most any picture is shown before its place in the stream, so that they rise in the
    // stream's order and no picture is shown before it is decoded.
    void deriveDecodeTimes(StreamState& s) const {
        std::vector<std::int64_t> shown(s.samples.size());
        std::transform(s.samples.begin(), s.samples.end(), shown.begin(),
                       [](const Sample& x) { return x.pts(); });
        std::sort(shown.begin(), shown.end());
        std::int64_t delay = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            delay = std::max(delay, shown[i] - s.samples[i].pts());
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            Sample& x = s.samples[i];
            const std::int64_t pts = x.pts();
            x.dts = shown[i] - delay;
            x.ctsOffset = duration(pts - x.dts);
        }
    }

    // Earliest start over all tracks, in microseconds: time zero of the movie. Samples before
    // time zero (encoder priming) are not shown.
    std::int64_t earliestStartUs() const {
        std::int64_t earliest = INT64_MAX;
        for (const auto& [index, s] : streams_) {
            for (const Sample& x : s.samples) {
                earliest = std::min(earliest, mulDiv(x.pts(), 1'000'000, s.stream->time_base.den));
            }
        }
        return std::max<std::int64_t>(earliest, 0);
    }

    // Where a stream's media ends, in its media time. A stream whose time base is damaged (a
    // sound rate of 1) claims hours the file does not hold: one that runs on more than a second
    // past the length the container's header gives the file (as players and ffprobe read it) is
    // cut there. Lengths guessed from the bit rate are no measure.
    std::int64_t mediaEnd(const Media& media, std::int64_t mediaScale, std::int64_t zero) const {
        const std::int64_t end = media.endTime();
        if (input_->duration <= 0 || input_->duration == AV_NOPTS_VALUE ||
            input_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
            return end;
        }
        const std::int64_t length = zero + mulDiv(input_->duration, mediaScale, AV_TIME_BASE);
        return end - length > mediaScale ? length : end;
    }

    // Samples without a duration last until the next one starts.
    void fillDurations(std::vector<Sample>& samples) const {
        std::vector<std::size_t> byPts(samples.size());
        std::iota(byPts.begin(), byPts.end(), std::size_t{0});
        std::stable_sort(byPts.begin(), byPts.end(),
                         [&](std::size_t a, std::size_t b) { return samples[a].pts() < samples[b].pts(); });
        for (std::size_t k = 0; k + 1 < byPts.size(); ++k) {
            Sample& x = samples[byPts[k]];
            if (x.duration <= 0) {
                x.duration = duration(samples[byPts[k + 1]].pts() - x.pts());
            }
        }
        Sample& lastSample = samples[byPts.back()];
        if (lastSample.duration <= 0) {
            lastSample.duration = byPts.size() > 1 ? samples[byPts[byPts.size() - 2]].duration : 1;
        }
    }

    void addTrack(Movie& movie, StreamState& s, std::int64_t scale, std::int64_t zeroUs) {
        const AVCodecParameters* par = s.stream->codecpar;
        if (s.samples.empty()) {
            if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
                // A recording stopped before its first picture: an empty video track.
                movie.makeTrack(kVideoMedia)->setDimensions(par->width, par->height);
            }
            return;
        }
        fillDurations(s.samples);
        const std::int64_t mediaScale = s.stream->time_base.den;
        const auto type = par->codec_type == AVMEDIA_TYPE_VIDEO ? kVideoMedia : kSoundMedia;
        auto media =
            std::make_shared<Media>(type, mediaScale, std::make_shared<const CodecDescription>(par), data_);
        for (const Sample& x : s.samples) {
            media->appendSample(x);
        }
        auto track = movie.makeTrack(type);
        const int mediaIndex = track->addMedia(media);
        if (type == kVideoMedia) {
            track->setDimensions(par->width, par->height);
        }
        const std::int64_t zero = mulDiv(zeroUs, mediaScale, 1'000'000);
        const std::int64_t mediaStart = std::max(media->startTime(), zero);
        const std::int64_t offset = mulDiv(mediaStart - zero, scale, mediaScale);
        const std::int64_t mediaDuration = mediaEnd(*media, mediaScale, zero) - mediaStart;
        if (mediaDuration <= 0) {
            return;
        }
        if (offset > 0) {
            track->editList().append(Edit{offset, 0, 0, -1});
        }
        track->editList().append(
            Edit{mulDiv(mediaDuration, scale, mediaScale), mediaStart, mediaDuration, mediaIndex});
    }

    const std::filesystem::path path_;
    AVFormatContext* const input_;
    const bool inPlace_;
    Streams streams_;
    std::shared_ptr<DataFile> data_;
    std::int64_t dropped_ = 0; // samples left out: their bytes are not in the file
};

namespace {

// Whether a video track's media holds pictures that can be read: its samples may be in the file
// and still hold no picture (their places in the file are wrong, or the pictures they depend on
// are gone), which a decoder that hides its errors would show as noise. One of the first few key
// pictures, and the pictures after it until one comes out, must decode without an error. A
// track whose decoder cannot even be started keeps its samples: they are copied as they are.
bool picturesReadable(const Media& media) {
    constexpr int kKeyPictures = 3;
    constexpr std::size_t kSamplesPerTry = 64;
    ff::CodecPtr codec;
    try {
        codec = openDecoder(media.codec().parameters(), AVRational{1, static_cast<int>(media.timeScale())}, 1,
                            "decoder");
    } catch (const MovieError&) {
        return true;
    }
    codec->err_recognition |= AV_EF_EXPLODE;
    const ff::PacketPtr packet = ff::makePacket();
    const ff::FramePtr frame = ff::makeFrame();
    // One picture decoded from the key picture `first` on: true when it comes out whole, false
    // on the first error.
    const auto decodesFrom = [&](std::size_t first, std::size_t count) {
        avcodec_flush_buffers(codec.get());
        for (std::size_t i = first; i <= count && i < first + kSamplesPerTry; ++i) {
            int rc = 0;
            if (i < count) {
                loadSamplePacket(packet.get(), media, media.sample(i));
                rc = avcodec_send_packet(codec.get(), packet.get());
            } else {
                rc = avcodec_send_packet(codec.get(), nullptr); // the last samples: drain
            }
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                return false;
            }
            rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == 0) {
                const bool whole = !(frame->flags & AV_FRAME_FLAG_CORRUPT) && frame->decode_error_flags == 0;
                av_frame_unref(frame.get());
                return whole;
            }
            if (rc != AVERROR(EAGAIN)) {
                return false;
            }
        }
        return false;
    };
    const std::size_t count = media.sampleCount();
    int tries = 0;
    for (std::size_t i = 0; i < count && tries < kKeyPictures; ++i) {
        if (!media.sample(i).sync) {
            continue;
        }
        ++tries;
        try {
            if (decodesFrom(i, count)) {
                return true;
            }
        } catch (const MovieError&) {
            // Its bytes could not be read: try the next key picture.
        }
    }
    return false;
}

} // namespace

void MovieOpener::dropUnreadablePictures(Movie& movie, const std::filesystem::path& path) {
    bool lost = false;
    const std::vector<std::shared_ptr<Track>> tracks = movie.tracks();
    for (const auto& track : tracks) {
        if (track->isVideo() && !track->medias().empty() && !picturesReadable(*track->medias().front())) {
            movie.removeTrack(track);
            lost = true;
        }
    }
    if (!lost) {
        return;
    }
    const bool anyLeft = std::any_of(movie.tracks().begin(), movie.tracks().end(),
                                     [](const auto& t) { return !t->medias().empty(); });
    if (!anyLeft) {
        throw unreadable(path, "its pictures cannot be read");
    }
    movie.unreadPart_ = unreadable(path, "its pictures cannot be read").what();
}

std::shared_ptr<Movie> MovieOpener::open(const std::filesystem::path& path) {
    Input input = openInput(path);
    Opening opening(path, input.format.get());
    opening.chooseStreams();
    if (!opening.hasStreams()) {
        if (opening.inPlace() && input.format->nb_streams == 0) {
            // A recording stopped before its first picture: a movie with nothing in it.
            return Movie::createInMemory(600);
        }
        throw unreadable(path, "it holds no picture or sound");
    }
    opening.openData(input.file);
    if (!opening.readIndex()) {
        opening.readPackets(*input.io);
    }
    opening.checkSamplesLeft();
    auto movie = opening.makeMovie();
    dropUnreadablePictures(*movie, path);
    return movie;
}

} // namespace tillowen::movie
