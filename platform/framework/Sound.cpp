/*
 * Loads a WAV file into a player that Play starts; a file that cannot be loaded gives a null
 * SoundPtr instead of an exception.
 */
#include "platform/framework/Sound.h"

#include "SoundPlayer.h"
#include "platform/framework/FolderItem.h"

namespace platform {

struct Sound::Impl {
    explicit Impl(pulse::WavSound wav) : player(std::move(wav)) {}
    pulse::SoundPlayer player;
};

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sound::~Sound() = default;

SoundPtr Sound::Open(const FolderItem& file) {
    try {
        auto impl = std::make_unique<Impl>(pulse::WavSound::Load(file.Path()));
        return std::make_shared<Sound>(std::move(impl));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void Sound::Play() {
    impl_->player.Play();
}

} // namespace platform
