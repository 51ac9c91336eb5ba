#pragma once

#include "Ffmpeg.h"
#include "FourCC.h"
#include "Frame.h"
#include "common/Guarded.h"

#include <chrono>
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
class JpegCompressor;

// Encodes the pictures of a recording on a thread of its own and appends each encoded frame to
// the movie's file as soon as it is ready, so memory stays flat whatever the length. The JPEG
// compressors compress each picture straight from its rows (JpegCompressor) on that one thread;
// the others convert and encode through FFmpeg (FrameEncoder).
//
// Threads: the constructor, push(), finish() and the destructor run on the caller's thread; the
// encoder thread converts, encodes, writes and appends samples to media(), and wakes only for a
// picture or the finish. At most kQueueDepth pictures wait; push() blocks while the queue is
// full. Destroyed without finish(), the encoder thread is stopped and the pictures still queued
// are dropped.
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
    // Queues the picture: a copy of it, or with an owner the pixels themselves, read in place on
    // the encoder thread, which drops its reference to the owner once they are encoded. Throws
    // MovieError when encoding has failed.
    void push(const FrameView& picture, std::shared_ptr<const void> owner = nullptr);
    // Encodes what is queued, flushes the encoder and stops the thread. Throws the first error.
    void finish();

    // For tests: every encoder thread waits this long before each picture, as on a loaded
    // machine, so that pictures queue up behind it.
    static void SetPictureDelayForTest(std::chrono::milliseconds delay);

private:
    struct Picture {
        FrameView view;
        std::shared_ptr<const void> owner; // keeps view's pixels when they are not in `pixels`
        std::vector<std::uint8_t> pixels;  // a copy, when the caller keeps its own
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
    // Gives the picture's pixels back (to their owner, or to the spare copies) and empties it.
    void release(Picture& p);
    // Compresses one picture as JPEG and appends it, on the encoder thread, with the one
    // compressed before it when that is given (nil: none). False when the picture was scaled
    // first: it cannot stand for the last picture then.
    bool compressJpeg(const FrameView& picture, const FrameView* previous);
    void appendSample(const std::uint8_t* data, int size, bool sync);

    std::shared_ptr<DataFile> file_;
    std::shared_ptr<Media> media_;
    std::unique_ptr<FrameEncoder> encoder_; // the compressors other than JPEG
    std::unique_ptr<JpegCompressor> jpeg_;
    int width_; // the track's size: pictures of another size are scaled to the compressor's
    int height_;
    ff::SwsPtr fit_; // scales pictures of another size, on the encoder thread
    std::vector<std::uint8_t> fitted_;
    std::int64_t frameDuration_;
    std::int64_t written_ = 0;
    platform::common::Guarded<Shared> shared_;
    std::jthread thread_; // last: starts after everything it uses
};

} // namespace tillowen::movie
