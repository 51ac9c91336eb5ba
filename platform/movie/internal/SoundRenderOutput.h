#pragma once

#include "EditList.h"
#include "PcmForm.h"
#include "SoundReader.h"
#include "TrackOutput.h"

#include <map>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;
class Track;

// A sound track written as PCM following its edit list: empty edits become silence and a
// segment played at another rate is resampled, since players ignore edit-list rates. The rate is
// that of its first sound; so are its channels and depth (PcmForm::of), or for playing 16-bit
// stereo at most.
class SoundRenderOutput : public TrackOutput {
public:
    static constexpr std::int64_t kPacketFrames = 4096;
    enum class Use { Writing, Playing };

    // Renders from movie time `from` on (the whole track by default).
    explicit SoundRenderOutput(const Track& track, TimeValue from = 0, Use use = Use::Writing);
    int channels() const { return form_.channels(); }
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
    // The frames edit `e`, starting at editStart_, is written as.
    std::int64_t editFrames(const Edit& e) const;

    std::vector<std::shared_ptr<Media>> medias_;
    std::vector<Edit> edits_;
    std::int64_t movieScale_ = 600;
    int rate_ = 48000;
    PcmForm form_;
    std::int64_t frameBytes_ = 4; // of rendered samples
    ff::ParametersPtr params_;
    std::map<int, std::unique_ptr<SoundReader>> readers_;

    std::size_t edit_ = 0;
    TimeValue editStart_ = 0;
    std::int64_t doneInEdit_ = 0; // output frames of the current edit already rendered
    std::int64_t sourceFed_ = 0;  // source frames fed to the resampler for the current edit
    ff::SwrPtr resampler_;
    std::vector<std::uint8_t> pending_; // rendered samples
    std::int64_t pendingFrames() const { return static_cast<std::int64_t>(pending_.size()) / frameBytes_; }
    std::int64_t written_ = 0; // output frames handed out
};

} // namespace tillowen::movie
