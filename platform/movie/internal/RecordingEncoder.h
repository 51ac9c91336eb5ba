#pragma once

#include "FourCC.h"
#include "Frame.h"
#include "common/Guarded.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tillowen::movie {

class DataFile;
class Media;
class FrameEncoder;

// Encodes the pictures of a recording on a thread of its own and appends each encoded frame to
// the movie's file as soon as it is ready, so memory stays flat whatever the length.
//
// Threads: the constructor, push(), finish() and the destructor run on the caller's thread; the
// encoder thread converts, encodes, writes and appends samples to media(). At most kQueueDepth
// pictures wait; push() blocks while the queue is full. Destroyed without finish(), the encoder
// thread is stopped and the pictures still queued are dropped.
class RecordingEncoder {
public:
    static constexpr std::size_t kQueueDepth = 4;

    RecordingEncoder(std::shared_ptr<DataFile> file, FourCC codec, double quality, int width, int height,
                     std::int64_t timeScale, std::int64_t frameDuration);
    ~RecordingEncoder();
    RecordingEncoder(const RecordingEncoder&) = delete;
    RecordingEncoder& operator=(const RecordingEncoder&) = delete;

    // The media the samples go into; its table grows on the encoder thread until finish().
    std::shared_ptr<Media> media() const { return media_; }
    // Copies the picture into the queue. Throws MovieError when encoding has failed.
    void push(const FrameView& picture);
    // Encodes what is queued, flushes the encoder and stops the thread. Throws the first error.
    void finish();

private:
    struct Picture {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
    };
    // What the caller and the encoder thread share.
    struct Shared {
        std::deque<Picture> queue;
        std::vector<Picture> spare;
        std::size_t inFlight = 0; // pictures taken from spare and not yet back
        bool finishing = false;   // no more pictures: encode what is queued and stop
        std::string error;
    };

    void run(std::stop_token stop);

    std::shared_ptr<DataFile> file_;
    std::shared_ptr<Media> media_;
    std::unique_ptr<FrameEncoder> encoder_;
    std::int64_t frameDuration_;
    std::int64_t written_ = 0;
    platform::common::Guarded<Shared> shared_;
    std::jthread thread_; // last: starts after everything it uses
};

} // namespace tillowen::movie
