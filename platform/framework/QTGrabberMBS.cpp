#include "platform/framework/QTGrabberMBS.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <utility>

#include "movie/Movie.h"
#include "movie/Track.h"
#include "platform/framework/RuntimeException.h"
#include "platform/framework/SoundSettingsDialog_p.h"
#include "platform/pulse/PcmFileWriter.h"
#include "platform/pulse/SoundError.h"
#include "platform/pulse/SoundRecorder.h"
#include "platform/pulse/SoundServer.h"
#include "platform/pulse/SoundSettings.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kUserCanceled = -128;

fs::path RawSoundPath(const fs::path& movie) {
    fs::path p = movie;
    p += ".pcm";
    return p;
}

// The scratch movie: a QuickTime file with one PCM sound track holding the raw sound. Written
// under a temporary name in the same folder and renamed when complete.
void WriteSoundMovie(const fs::path& raw, const fs::path& target, std::uint32_t rate,
                     std::uint32_t channels) {
    fs::path temporary = target;
    temporary += ".part";
    try {
        auto movie = tillowen::movie::Movie::create(temporary);
        auto track = movie->newSoundTrack(static_cast<int>(rate), static_cast<int>(channels));
        std::ifstream in(raw, std::ios::binary);
        if (!in) {
            throw pulse::SoundError("Cannot read the recorded sound in " + raw.string());
        }
        const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
        std::vector<char> bytes(frameBytes * 48000 / 10);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        while (in) {
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            const std::size_t frames = got / frameBytes;
            for (std::size_t i = 0; i < frames * channels; ++i) {
                // The raw file is little-endian whatever the machine.
                const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
                const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
                samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
            }
            track->appendSamples(samples.data(), frames);
        }
        movie->commitChanges();
    } catch (...) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw;
    }
    fs::rename(temporary, target);
}

} // namespace

struct QTGrabberMBS::Impl {
    pulse::SoundSettings settings;
    // The text last given to SetAudioSettings, handed back as it was while the settings match it.
    std::string settingsText;
    int lastError = 0;
    fs::path output;
    // Shared with the recorder's sink, which may outlive the recording on a disk that stalled.
    std::shared_ptr<pulse::PcmFileWriter> raw;
    std::unique_ptr<pulse::SoundRecorder> recorder;
    bool started = false;
    fs::path placeholder; // the empty file CreateEmptyMovie made, until the movie replaces it
    std::vector<std::string> failures;
    // The inputs the last RefreshAudioDeviceList found, so that an input chosen from them is named as
    // listed.
    std::vector<pulse::SoundSource> listed;
};

std::shared_ptr<QTGrabberMBS> QTGrabberMBS::Make() {
    if (!pulse::SoundServer::Reachable()) {
        return nullptr;
    }
    return std::make_shared<QTGrabberMBS>();
}

QTGrabberMBS::QTGrabberMBS() : impl_(std::make_unique<Impl>()) {}

QTGrabberMBS::~QTGrabberMBS() = default;

// The stream is opened by Prepare, with the settings of that moment: nothing to set up before.
void QTGrabberMBS::InitGrabber() {}
void QTGrabberMBS::InitSound() {}

std::string QTGrabberMBS::AudioDevice() const {
    return impl_->settings.source;
}

void QTGrabberMBS::SetAudioDevice(const std::string& name) {
    auto& settings = impl_->settings;
    if (name == settings.source) {
        return;
    }
    settings.source = name;
    settings.description.clear();
    const auto& listed = impl_->listed;
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& s) { return s.name == name; });
    if (!name.empty() && it != listed.end()) {
        settings.description = it->description;
    }
}

std::vector<std::string> QTGrabberMBS::RefreshAudioDeviceList() {
    impl_->listed = pulse::SoundServer::Sources();
    return AudioDeviceList();
}

std::vector<std::string> QTGrabberMBS::AudioDeviceList() const {
    std::vector<std::string> names;
    for (const auto& s : impl_->listed) {
        names.push_back(s.name);
    }
    return names;
}

std::string QTGrabberMBS::AudioSettings() const {
    if (!impl_->settingsText.empty() &&
        pulse::SoundSettings::FromText(impl_->settingsText) == impl_->settings) {
        return impl_->settingsText;
    }
    return impl_->settings.ToText();
}

void QTGrabberMBS::SetAudioSettings(const std::string& text) {
    impl_->settingsText = text;
    impl_->settings = pulse::SoundSettings::FromText(text);
}

void QTGrabberMBS::AskAudioSettings() {
    const auto sources = pulse::SoundServer::Sources();
    if (sources.empty()) {
        impl_->lastError = pulse::SoundServer::Reachable() ? kNoInput : kNoServer;
        return;
    }
    impl_->lastError = AskSoundSettings(impl_->settings, sources) ? 0 : kUserCanceled;
}

int QTGrabberMBS::LastError() const {
    return impl_->lastError;
}

void QTGrabberMBS::Stop() {
    if (impl_->recorder) {
        const auto result = impl_->recorder->Stop();
        impl_->recorder.reset();
        if (result.sinkAbandoned) {
            // Its sink still writes into it, and keeps it until it is done: the sound stays under
            // its temporary name in the scratch folder, and the movie goes without it.
            impl_->raw.reset();
        }
        if (impl_->started) {
            if (!result.notice.empty()) {
                impl_->failures.push_back(result.notice);
            }
            if (!result.opened) {
                impl_->failures.push_back("The recording has no sound. " + result.error);
            } else if (!result.error.empty()) {
                impl_->failures.push_back("The sound recording ended early: " + result.error);
            } else if (result.frames == 0 && result.firstSoundAfterStop) {
                impl_->failures.push_back(
                    "The recording has no sound: the first sound from " + result.input +
                    " was captured after the recording ended (an input can take a moment to send its "
                    "first sound once it is opened).");
            } else if (result.frames == 0) {
                impl_->failures.push_back("No sound came from " + result.input +
                                          " while the picture was recorded: the recording has no sound.");
            }
        }
    }
    auto raw = std::move(impl_->raw);
    const bool started = std::exchange(impl_->started, false);
    const fs::path placeholder = std::exchange(impl_->placeholder, {});
    // Stop runs first in the stop of a recording: a sound failure must never keep the movie from
    // being committed, so it is kept for the user and the recording goes on without sound.
    try {
        if (raw) {
            raw->Finish();
        }
        if (raw && started && raw->Samples() > 0) {
            WriteSoundMovie(raw->Target(), impl_->output, impl_->settings.rate, impl_->settings.channels);
        } else if (!placeholder.empty()) {
            // Nothing was recorded: no scratch movie, so nothing is merged.
            fs::remove(placeholder);
        }
        if (raw) {
            fs::remove(raw->Target());
        }
    } catch (const std::exception& e) {
        impl_->failures.push_back(std::string("The recorded sound could not be kept: ") + e.what());
        // No empty scratch movie stands in for the sound that is not there.
        std::error_code ignored;
        if (!placeholder.empty()) {
            fs::remove(placeholder, ignored);
        }
    }
}

// The movie file is written whole at Stop, from the recorded sound; until then an empty file
// holds its place, which also shows early that the folder takes files.
void QTGrabberMBS::CreateEmptyMovie(const FolderItem& file) {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    if (!out) {
        throw RuntimeException("Cannot make the sound scratch file " + file.Path().string());
    }
    impl_->placeholder = file.Path();
}

void QTGrabberMBS::SetDataOutput(const FolderItem& file, int /*flags*/) {
    impl_->output = file.Path();
}

const std::vector<std::string>& QTGrabberMBS::Failures() const {
    return impl_->failures;
}

void QTGrabberMBS::Prepare() {
    impl_->recorder.reset();
    impl_->raw.reset();
    impl_->started = false;
    impl_->failures.clear();
    if (impl_->output.empty()) {
        throw RuntimeException("The sound has no place to go: no data output was set.");
    }
    try {
        impl_->raw = std::make_shared<pulse::PcmFileWriter>(RawSoundPath(impl_->output));
        impl_->recorder = std::make_unique<pulse::SoundRecorder>(
            impl_->settings,
            [raw = impl_->raw](std::span<const std::int16_t> samples) { raw->Write(samples); });
    } catch (const std::exception& e) {
        if (impl_->raw) {
            std::error_code ec;
            fs::remove(impl_->raw->TemporaryPath(), ec);
            impl_->raw.reset();
        }
        throw RuntimeException(e.what());
    }
}

void QTGrabberMBS::StartRecord() {
    if (impl_->recorder) {
        impl_->recorder->Start();
        impl_->started = true;
    }
}

} // namespace platform
