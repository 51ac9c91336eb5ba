/*
 * Encodes recorded BGRA pictures on a worker thread and appends each result to the data file and
 * the media's sample table. push() copies or borrows a picture into a bounded queue in the guarded
 * shared state; run() takes pictures in order and compresses them. Each JPEG picture goes beside
 * the one before it; the other codecs use FrameEncoder. release() hands pixels back. finish()
 * marks the end, joins the thread once it has drained and flushed, and rethrows the first stored
 * error, which also makes later push() calls throw.
 */
#include "RecordingEncoder.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "FrameEncoder.h"
#include "JpegCompressor.h"
#include "Media.h"
#include "MovieError.h"
#include "VideoEncoderFactory.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tillowen::movie {

namespace {
// Atomic because the test setter and the encoder thread run on different threads; 0 means no
// delay.
std::atomic<std::int64_t> g_pictureDelayMs{0};
}

void RecordingEncoder::SetPictureDelayForTest(std::chrono::milliseconds delay) {
    g_pictureDelayMs = delay.count();
}

RecordingEncoder::RecordingEncoder(std::shared_ptr<DataFile> file, FourCC codec, double quality, int width,
                                   int height, std::int64_t timeScale, std::int64_t frameDuration)
    : file_(std::move(file)), width_(width), height_(height), frameDuration_(frameDuration) {
    // One tick per frame: frameDuration 20 and time scale 600 give 20/600, a thirtieth of a
    // second.
    const AVRational timeBase{static_cast<int>(frameDuration), static_cast<int>(timeScale)};
    std::shared_ptr<const CodecDescription> description;
    if (VideoEncoderFactory::isJpeg(codec)) {
        description = FrameEncoder::describe(codec, quality, width, height, timeBase);
        const AVCodecParameters* p = description->parameters();
        // The compressor takes its size from the described parameters; compressJpeg() checks
        // pictures against both that size and the track's.
        jpeg_ = std::make_unique<JpegCompressor>(p->width, p->height,
                                                 VideoEncoderFactory::mjpegQuantiser(quality));
    } else {
        // hardware_concurrency() may report 0; the clamp keeps 1 to 8 threads.
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        encoder_ = std::make_unique<FrameEncoder>(codec, quality, width, height, timeBase, threads, true);
        description = encoder_->description();
    }
    media_ = std::make_shared<Media>(kVideoMedia, timeScale, description, file_);
    // Started last, after the encoders and media_ it uses.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

RecordingEncoder::~RecordingEncoder() {
    // Unfinished: nobody waits for the queued pictures any more. The stop wakes the encoder
    // thread, which leaves them; the jthread joins it.
    thread_.request_stop();
}

void RecordingEncoder::push(const FrameView& picture, std::shared_ptr<const void> owner) {
    // Checked before anything can block.
    if (!picture.data || picture.width <= 0 || picture.height <= 0) {
        throw MovieError("Empty picture");
    }
    Picture p;
    {
        auto shared = shared_.Lock();
        // The caller's thread is never stopped: it waits for room or for a failure.
        shared_.Wait(shared, std::stop_token{}, [](const Shared& s) {
            return !s.error.empty() || s.queue.size() + s.inFlight < kQueueDepth;
        });
        // A failure is reported ahead of the finished state.
        if (!shared->error.empty()) {
            throw MovieError(shared->error);
        }
        if (shared->finishing) {
            throw MovieError("The recording has already been finished");
        }
        // Only copies take a spare buffer; inFlight holds its queue slot while the copy runs
        // outside the lock.
        if (!owner) {
            if (!shared->spare.empty()) {
                p = std::move(shared->spare.back());
                shared->spare.pop_back();
            }
            ++shared->inFlight;
        }
    }
    if (owner) {
        p.view = picture;
        p.owner = std::move(owner);
    } else {
        // The copy drops any row padding: width 100 with stride 416 gives packed 400-byte rows.
        const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
        p.pixels.resize(row * static_cast<std::size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(p.pixels.data() + row * static_cast<std::size_t>(y),
                        picture.data + static_cast<std::ptrdiff_t>(picture.stride) * y, row);
        }
        p.view = {p.pixels.data(), picture.width, picture.height, static_cast<int>(row)};
    }
    {
        auto shared = shared_.Lock();
        // The reservation ends in the same locked step that queues the picture, so the count never
        // drops below what is held.
        if (!p.owner) {
            --shared->inFlight;
        }
        shared->queue.push_back(std::move(p));
    }
    shared_.NotifyAll();
}

void RecordingEncoder::appendSample(const std::uint8_t* data, int size, bool sync) {
    const std::int64_t pos = file_->append(data, static_cast<std::size_t>(size));
    Sample s;
    s.position = pos;
    s.size = size;
    // Decode times are consecutive multiples of the frame duration, e.g. 0, 20, 40; written_
    // changes only on the encoder thread.
    s.dts = written_ * frameDuration_;
    s.duration = static_cast<std::int32_t>(frameDuration_);
    s.sync = sync;
    media_->appendSample(s);
    ++written_;
}

bool RecordingEncoder::compressJpeg(const FrameView& picture, const FrameView* previous) {
    const int w = jpeg_->width();
    const int h = jpeg_->height();
    FrameView rows = picture;
    // A picture of the track's size is compressed as it is, odd sizes too (JPEG pads the last
    // block of a row or column itself); one of another size is scaled first.
    const bool scaled =
        picture.width != width_ || picture.height != height_ || picture.width < w || picture.height < h;
    if (scaled) {
        // The cached context is reused while the sizes stay the same; release() and reset() pass
        // its ownership in and back.
        fit_.reset(sws_getCachedContext(fit_.release(), picture.width, picture.height, AV_PIX_FMT_BGRA, w, h,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!fit_) {
            throw MovieError("Cannot scale a picture for the encoder");
        }
        fitted_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        const std::uint8_t* src[4] = {picture.data, nullptr, nullptr, nullptr};
        const int srcStride[4] = {picture.stride, 0, 0, 0};
        std::uint8_t* dst[4] = {fitted_.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {w * 4, 0, 0, 0};
        sws_scale(fit_.get(), src, srcStride, 0, picture.height, dst, dstStride);
        rows = {fitted_.data(), w, h, w * 4};
    }
    // Only unscaled pictures of the same size are compared. previous points at pixels that run()
    // keeps alive until after this call.
    const bool compare =
        !scaled && previous && previous->width == picture.width && previous->height == picture.height;
    const auto bytes = jpeg_->compress(rows.data, rows.stride, compare ? previous->data : nullptr,
                                       compare ? previous->stride : 0);
    appendSample(bytes.data(), static_cast<int>(bytes.size()), true);
    return !scaled;
}

void RecordingEncoder::release(Picture& p) {
    // The owner's pixels go back before the queue has room again.
    p.owner.reset();
    {
        auto shared = shared_.Lock();
        // Only copies go to the spare list; borrowed pixels stay with their owner.
        if (!p.pixels.empty()) {
            shared->spare.push_back(std::move(p));
        }
    }
    // Emptied explicitly, since a moved-from vector's state is not specified.
    p = Picture{};
    shared_.NotifyAll();
}

void RecordingEncoder::run(std::stop_token stop) {
    // Each packet FrameEncoder emits becomes one sample; the key-frame flag becomes the sync flag.
    auto sink = [this](AVPacket* pkt) {
        appendSample(pkt->data, pkt->size, (pkt->flags & AV_PKT_FLAG_KEY) != 0);
    };
    const auto fail = [this](const std::exception& e) {
        shared_.Lock()->error = e.what();
        shared_.NotifyAll();
    };
    std::int64_t index = 0;
    bool failed = false;
    // The last picture compressed as it is, kept until the next is compressed beside it: the
    // blocks the two share are not transformed again.
    Picture previous;
    while (true) {
        Picture p;
        {
            auto shared = shared_.Lock();
            // False only on a stop, so a finish still drains the queue first.
            if (!shared_.Wait(shared, stop,
                              [](const Shared& s) { return !s.queue.empty() || s.finishing; })) {
                return; // stopped: the pictures still queued are dropped
            }
            // Finishing with an empty queue ends the loop and goes on to the flush.
            if (shared->queue.empty()) {
                break;
            }
            p = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        if (const std::int64_t delay = g_pictureDelayMs.load(); delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        // After a failure, pictures are still taken and released so that waiting push() calls wake
        // and throw, but they are not encoded.
        if (!failed) {
            try {
                if (jpeg_) {
                    const bool kept = compressJpeg(p.view, previous.view.data ? &previous.view : nullptr);
                    // After the swap, previous holds the picture just compressed and p the older
                    // one, released below.
                    std::swap(p, previous);
                    if (!kept) {
                        // Scaled, it stands for no picture to compare with.
                        release(previous);
                    }
                } else {
                    // index counts encoded pictures and serves as each one's presentation time in
                    // frames.
                    encoder_->encodeBgra(p.view.data, p.view.width, p.view.height, p.view.stride, index++,
                                         sink);
                }
            } catch (const std::exception& e) {
                failed = true;
                fail(e);
            }
        }
        release(p);
    }
    // The last picture kept for comparison is released once no more come.
    release(previous);
    // Only FrameEncoder holds buffered frames; JPEG samples are appended as each picture is
    // compressed.
    if (!failed && encoder_) {
        try {
            encoder_->flush(sink);
        } catch (const std::exception& e) {
            fail(e);
        }
    }
    // Wakes any push() still waiting once the thread is done.
    shared_.NotifyAll();
}
void RecordingEncoder::finish() {
    {
        auto shared = shared_.Lock();
        // A second call returns at once, or rethrows the stored error.
        if (shared->finishing) {
            if (!shared->error.empty()) {
                throw MovieError(shared->error);
            }
            return;
        }
        shared->finishing = true;
    }
    shared_.NotifyAll();
    // Once joined, every sample has been appended, so media() is complete.
    if (thread_.joinable()) {
        thread_.join();
    }
    auto shared = shared_.Lock();
    // The spare copies are no longer needed once no picture can be pushed.
    shared->spare.clear();
    if (!shared->error.empty()) {
        throw MovieError(shared->error);
    }
}

} // namespace tillowen::movie
