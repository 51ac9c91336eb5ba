#pragma once

#include "FramePlan.h"
#include "TrackOutput.h"

#include <memory>
#include <vector>

namespace tillowen::movie {

class DataFile;
class Media;
class Track;

// A video track written by copying its samples: retimed pictures get their new durations.
class VideoCopyOutput : public TrackOutput {
public:
    VideoCopyOutput(const Track& track, const FramePlan& plan);
    ~VideoCopyOutput() override;
    VideoCopyOutput(const VideoCopyOutput&) = delete;
    VideoCopyOutput& operator=(const VideoCopyOutput&) = delete;
    const AVCodecParameters* parameters() const override;
    AVRational timeBase() const override { return timeBase_; }
    std::int64_t peekDts() override;
    bool next(AVPacket* packet) override;

    // True when the packets are the bytes of `file` from `start` to its end, in order: then they
    // need not be written again (see MovieWriter::commitInPlace). Samples that the edits no
    // longer show but that lie in between (a first picture retimed to no time at all) are kept
    // for one time unit, taken from the picture after them, so the file's bytes stay in order.
    bool layOutIn(const DataFile& file, std::int64_t start);
    // Hand out packets of the right size without reading their bytes.
    void usePlaceholders();
    // Where the next packet's bytes are in its data file.
    std::int64_t nextPosition() const;

private:
    struct Out {
        int media;
        std::uint32_t sample;
        std::int64_t dts;
        std::int64_t pts;
        std::int64_t duration;
    };
    std::vector<std::shared_ptr<Media>> medias_;
    std::vector<Out> packets_;
    std::size_t next_ = 0;
    AVRational timeBase_{1, 600};
    ff::ParametersPtr params_;
    ff::BufferPtr zeros_;
};

} // namespace tillowen::movie
