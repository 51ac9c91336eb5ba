#pragma once

#include "EditList.h"
#include "SoundReader.h"
#include "TrackOutput.h"

#include <map>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;
class Track;

// A sound track written as 16-bit PCM following its edit list: empty edits become silence and a
// segment played at another rate is resampled, since players ignore edit-list rates.
class SoundRenderOutput : public TrackOutput {
public:
    static constexpr std::int64_t kPacketFrames = 4096;

    // Renders from movie time `from` on (the whole track by default).
    explicit SoundRenderOutput(const Track& track, TimeValue from = 0);
    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    ~SoundRenderOutput() override;
    const AVCodecParameters* parameters() const override { return params_.get(); }
    AVRational timeBase() const override { return AVRational{1, rate_}; }
    std::int64_t peekDts() override;
    bool next(AVPacket* packet) override;

private:
    // Renders up to `frames` more frames of the current edit into pending_.
    void renderSome(std::int64_t frames);
    std::int64_t outFrame(TimeValue movieTime) const;

    std::vector<std::shared_ptr<Media>> medias_;
    std::vector<Edit> edits_;
    std::int64_t movieScale_ = 600;
    int rate_ = 48000;
    int channels_ = 2;
    ff::ParametersPtr params_;
    std::map<int, std::unique_ptr<SoundReader>> readers_;

    std::size_t edit_ = 0;
    TimeValue editStart_ = 0;
    std::int64_t doneInEdit_ = 0; // output frames of the current edit already rendered
    std::int64_t sourceFed_ = 0;  // source frames fed to the resampler for the current edit
    ff::SwrPtr resampler_;
    std::vector<std::int16_t> pending_;
    std::int64_t written_ = 0; // output frames handed out
};

} // namespace tillowen::movie
