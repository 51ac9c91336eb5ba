#include "PlaybackSound.h"

#include "MovieError.h"
#include "PcmPlayer.h"
#include "SoundError.h"
#include "SoundRenderOutput.h"
#include "Track.h"

namespace tillowen::movie {

PlaybackSound::PlaybackSound(const Track& track, TimeValue start)
    : source_(std::make_unique<SoundRenderOutput>(track, start, SoundRenderOutput::Use::Playing)),
      packet_(ff::makePacket()) {
    try {
        player_ = std::make_unique<platform::pulse::PcmPlayer>(
            static_cast<std::uint32_t>(source_->sampleRate()),
            static_cast<std::uint32_t>(source_->channels()),
            [this](std::vector<std::int16_t>& samples) { return next(samples); });
    } catch (const platform::pulse::SoundError&) {
        source_.reset(); // no sound server: play pictures only
    }
}

PlaybackSound::~PlaybackSound() = default;

bool PlaybackSound::next(std::vector<std::int16_t>& samples) {
    try {
        if (!source_->next(packet_.get())) {
            return false;
        }
    } catch (const MovieError&) {
        return false; // sound that cannot be decoded stays silent; the pictures go on
    }
    // The renderer's packets hold interleaved 16-bit samples in the machine's order.
    const auto* data = reinterpret_cast<const std::int16_t*>(packet_->data);
    samples.assign(data, data + static_cast<std::size_t>(packet_->size) / sizeof(std::int16_t));
    return true;
}

} // namespace tillowen::movie
