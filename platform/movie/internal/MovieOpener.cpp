#include "MovieOpener.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Ffmpeg.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "Track.h"
#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace tillowen::movie {
namespace {

struct StreamState {
    AVStream* stream = nullptr;
    std::int64_t num = 1; // time base numerator: media time = timestamp * num
    std::vector<Sample> samples;
    std::shared_ptr<Track> track;
};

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

} // namespace

std::shared_ptr<Movie> MovieOpener::open(const std::filesystem::path& path) {
    // The reader would wait on a named pipe or a device until something writes to it: only a
    // regular file is opened at all.
    std::string refusal;
    int error = 0;
    const int probe = platform::common::OpenRegularFile(path.c_str(), O_RDONLY, &refusal, &error);
    if (probe < 0) {
        throw error == 0 ? unreadable(path, refusal) : MovieError::aboutFile("Cannot open", path, refusal);
    }
    ::close(probe);
    AVFormatContext* raw = nullptr;
    const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc == AVERROR(ENOENT) || rc == AVERROR(EACCES) || rc == AVERROR(EISDIR) || rc == AVERROR(ENOTDIR) ||
        rc == AVERROR(EIO)) {
        // The file itself cannot be had: say so in the system's words, not as a format problem.
        throw MovieError::aboutFile("Cannot open", path, ff::errorText(rc));
    }
    if (rc < 0) {
        throw unreadable(path, ff::errorText(rc));
    }
    ff::InputPtr input(raw);
    if (const int found = avformat_find_stream_info(raw, nullptr); found < 0) {
        throw unreadable(path, ff::errorText(found));
    }
    std::map<int, StreamState> streams;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        AVStream* st = raw->streams[i];
        const auto type = st->codecpar->codec_type;
        const bool picture = type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
        // A damaged file may give a stream no time base or no sample rate: every time of it
        // would be divided by zero, so it is left out.
        const bool timed = st->time_base.num > 0 && st->time_base.den > 0;
        const bool sound = type == AVMEDIA_TYPE_AUDIO && st->codecpar->sample_rate > 0 &&
                           st->codecpar->ch_layout.nb_channels > 0;
        if ((picture || sound) && timed && st->codecpar->codec_id != AV_CODEC_ID_NONE) {
            streams[static_cast<int>(i)].stream = st;
            streams[static_cast<int>(i)].num = st->time_base.num;
        } else {
            st->discard = AVDISCARD_ALL;
        }
    }
    // QuickTime-family files keep each sample's bytes in one piece at its position.
    const bool inPlace = std::strstr(raw->iformat->name, "mov") != nullptr;
    if (streams.empty()) {
        if (inPlace && raw->nb_streams == 0) {
            // A recording stopped before its first picture: a movie with nothing in it.
            return Movie::createInMemory(600);
        }
        throw unreadable(path, "it holds no picture or sound");
    }
    std::shared_ptr<DataFile> data;
    std::filesystem::path scratch;
    if (inPlace) {
        data = std::make_shared<DataFile>(path, DataFile::Mode::Read);
    } else {
        scratch = scratchPath();
        data = std::make_shared<DataFile>(scratch, DataFile::Mode::Create);
        // The open file keeps the bytes; the name is not needed.
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
    }

    // A QuickTime file already holds its sample table: take it from the demuxer's index instead
    // of reading every sample (a long recording is gigabytes). The index has no reordering
    // offsets, so media with B-frames are read packet by packet.
    bool fromIndex = inPlace;
    for (const auto& [index, s] : streams) {
        if (s.stream->codecpar->video_delay > 0 || avformat_index_get_entries_count(s.stream) <= 0) {
            fromIndex = false;
        }
    }
    if (fromIndex) {
        for (auto& [index, s] : streams) {
            const int count = avformat_index_get_entries_count(s.stream);
            for (int i = 0; i < count; ++i) {
                const AVIndexEntry* e = avformat_index_get_entry(s.stream, i);
                if (e->flags & AVINDEX_DISCARD_FRAME || e->size <= 0) {
                    continue;
                }
                Sample sample;
                sample.position = e->pos;
                sample.size = e->size;
                sample.dts = e->timestamp * s.num;
                sample.sync = (e->flags & AVINDEX_KEYFRAME) != 0 ||
                              s.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
                if (!s.samples.empty()) {
                    s.samples.back().duration = static_cast<std::int32_t>(sample.dts - s.samples.back().dts);
                }
                s.samples.push_back(sample);
            }
            if (!s.samples.empty()) {
                // The last sample lasts until the end of the media.
                Sample& last = s.samples.back();
                const std::int64_t first = s.samples.front().dts;
                const std::int64_t end =
                    s.stream->duration != AV_NOPTS_VALUE ? first + s.stream->duration * s.num : 0;
                last.duration = static_cast<std::int32_t>(end > last.dts ? end - last.dts : 0);
            }
        }
    }
    ff::PacketPtr pkt = ff::makePacket();
    while (!fromIndex && av_read_frame(raw, pkt.get()) >= 0) {
        auto it = streams.find(pkt->stream_index);
        if (it == streams.end() || pkt->size <= 0) {
            av_packet_unref(pkt.get());
            continue;
        }
        StreamState& s = it->second;
        Sample sample;
        sample.size = pkt->size;
        if (inPlace && pkt->pos >= 0) {
            sample.position = pkt->pos;
        } else if (inPlace) {
            av_packet_unref(pkt.get());
            throw unreadable(path, "it has samples without a position");
        } else {
            sample.position = data->append(pkt->data, static_cast<std::size_t>(pkt->size));
        }
        std::int64_t dts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        std::int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : dts;
        if (dts == AV_NOPTS_VALUE) {
            dts = pts = s.samples.empty() ? 0 : s.samples.back().dts + s.samples.back().duration;
        }
        sample.dts = dts * s.num;
        sample.ctsOffset = static_cast<std::int32_t>((pts - dts) * s.num);
        sample.duration = static_cast<std::int32_t>(pkt->duration * s.num);
        sample.sync = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        if (s.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            sample.sync = true;
        }
        s.samples.push_back(sample);
        av_packet_unref(pkt.get());
    }

    // The movie's time scale: the picture's own, so cuts fall exactly on frames.
    std::int64_t timeScale = 600;
    for (auto& [index, s] : streams) {
        if (s.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !s.samples.empty()) {
            timeScale = std::clamp<std::int64_t>(s.stream->time_base.den, 1, 1'000'000);
            break;
        }
    }
    auto movie = Movie::createInMemory(timeScale);
    // Earliest start over all tracks: time zero of the movie.
    std::int64_t earliestUs = INT64_MAX;
    for (auto& [index, s] : streams) {
        if (!s.samples.empty()) {
            std::int64_t first = INT64_MAX;
            for (const Sample& x : s.samples) {
                first = std::min(first, x.pts());
            }
            earliestUs = std::min(earliestUs, av_rescale(first, 1'000'000, s.stream->time_base.den));
        }
    }
    // Samples before time zero (encoder priming) are not shown.
    earliestUs = std::max<std::int64_t>(earliestUs, 0);
    for (auto& [index, s] : streams) {
        if (s.samples.empty()) {
            if (s.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // A recording stopped before its first picture: an empty video track.
                movie->makeTrack(kVideoMedia)
                    ->setDimensions(s.stream->codecpar->width, s.stream->codecpar->height);
            }
            continue;
        }
        const std::int64_t mediaScale = s.stream->time_base.den;
        // Samples without a duration last until the next one starts.
        std::vector<std::size_t> byPts(s.samples.size());
        for (std::size_t i = 0; i < byPts.size(); ++i) {
            byPts[i] = i;
        }
        // Captured by name: Clang 14 cannot capture a structured binding.
        std::stable_sort(byPts.begin(), byPts.end(), [&samples = s.samples](std::size_t a, std::size_t b) {
            return samples[a].pts() < samples[b].pts();
        });
        for (std::size_t k = 0; k + 1 < byPts.size(); ++k) {
            Sample& x = s.samples[byPts[k]];
            if (x.duration <= 0) {
                x.duration = static_cast<std::int32_t>(s.samples[byPts[k + 1]].pts() - x.pts());
            }
        }
        Sample& lastSample = s.samples[byPts.back()];
        if (lastSample.duration <= 0) {
            lastSample.duration = byPts.size() > 1 ? s.samples[byPts[byPts.size() - 2]].duration : 1;
        }
        const auto type = s.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? kVideoMedia : kSoundMedia;
        auto codec = std::make_shared<const CodecDescription>(s.stream->codecpar);
        auto media = std::make_shared<Media>(type, mediaScale, codec, data);
        for (const Sample& x : s.samples) {
            media->appendSample(x);
        }
        auto track = movie->makeTrack(type);
        const int mediaIndex = track->addMedia(media);
        if (type == kVideoMedia) {
            track->setDimensions(s.stream->codecpar->width, s.stream->codecpar->height);
        }
        const std::int64_t zero = av_rescale(earliestUs, mediaScale, 1'000'000);
        const std::int64_t mediaStart = std::max(media->startTime(), zero);
        const std::int64_t offset = av_rescale(mediaStart - zero, timeScale, mediaScale);
        const std::int64_t mediaDuration = media->endTime() - mediaStart;
        const std::int64_t movieDuration = av_rescale(mediaDuration, timeScale, mediaScale);
        if (mediaDuration <= 0) {
            continue;
        }
        if (offset > 0) {
            track->editList().append(Edit{offset, 0, 0, -1});
        }
        track->editList().append(Edit{movieDuration, mediaStart, mediaDuration, mediaIndex});
    }
    return movie;
}

} // namespace tillowen::movie
