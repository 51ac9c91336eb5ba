#pragma once
// A short sound that plays in the background.

#include <memory>

namespace platform {

class FolderItem;
class Sound;
using SoundPtr = std::shared_ptr<Sound>;

class Sound {
public:
    // The sound in a WAV file; nil when the file is none.
    static SoundPtr Open(const FolderItem& file);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void Play(); // returns at once; nothing happens without a sound server

    struct Impl;
    explicit Sound(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
