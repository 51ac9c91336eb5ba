#include "RecordingEncoder.h"

#include "DataFile.h"
#include "FrameEncoder.h"
#include "Media.h"
#include "MovieError.h"

#include <algorithm>
#include <cstring>

namespace tillowen::movie {

RecordingEncoder::RecordingEncoder(std::shared_ptr<DataFile> file, FourCC codec, double quality, int width,
                                   int height, std::int64_t timeScale, std::int64_t frameDuration)
    : file_(std::move(file)), frameDuration_(frameDuration) {
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    encoder_ = std::make_unique<FrameEncoder>(
        codec, quality, width, height,
        AVRational{static_cast<int>(frameDuration), static_cast<int>(timeScale)}, threads, true);
    media_ = std::make_shared<Media>(kVideoMedia, timeScale, encoder_->description(), file_);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

RecordingEncoder::~RecordingEncoder() {
    // Unfinished: nobody waits for the queued pictures any more. The stop wakes the encoder
    // thread, which leaves them; the jthread joins it.
    thread_.request_stop();
}

void RecordingEncoder::push(const FrameView& picture) {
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
        if (!shared->error.empty()) {
            throw MovieError(shared->error);
        }
        if (shared->finishing) {
            throw MovieError("The recording has already been finished");
        }
        if (!shared->spare.empty()) {
            p = std::move(shared->spare.back());
            shared->spare.pop_back();
        }
        ++shared->inFlight;
    }
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    p.pixels.resize(row * static_cast<std::size_t>(picture.height));
    p.width = picture.width;
    p.height = picture.height;
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(p.pixels.data() + row * static_cast<std::size_t>(y),
                    picture.data + static_cast<std::ptrdiff_t>(picture.stride) * y, row);
    }
    {
        auto shared = shared_.Lock();
        --shared->inFlight;
        shared->queue.push_back(std::move(p));
    }
    shared_.NotifyAll();
}

void RecordingEncoder::run(std::stop_token stop) {
    auto sink = [this](AVPacket* pkt) {
        const std::int64_t pos = file_->append(pkt->data, static_cast<std::size_t>(pkt->size));
        Sample s;
        s.position = pos;
        s.size = pkt->size;
        s.dts = written_ * frameDuration_;
        s.duration = static_cast<std::int32_t>(frameDuration_);
        s.sync = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        media_->appendSample(s);
        ++written_;
    };
    const auto fail = [this](const std::exception& e) {
        shared_.Lock()->error = e.what();
        shared_.NotifyAll();
    };
    std::int64_t index = 0;
    bool failed = false;
    while (true) {
        Picture p;
        {
            auto shared = shared_.Lock();
            if (!shared_.Wait(shared, stop,
                              [](const Shared& s) { return !s.queue.empty() || s.finishing; })) {
                return; // stopped: the pictures still queued are dropped
            }
            if (shared->queue.empty()) {
                break;
            }
            p = std::move(shared->queue.front());
            shared->queue.pop_front();
        }
        if (!failed) {
            try {
                encoder_->encodeBgra(p.pixels.data(), p.width, p.height, p.width * 4, index++, sink);
            } catch (const std::exception& e) {
                failed = true;
                fail(e);
            }
        }
        shared_.Lock()->spare.push_back(std::move(p));
        shared_.NotifyAll();
    }
    if (!failed) {
        try {
            encoder_->flush(sink);
        } catch (const std::exception& e) {
            fail(e);
        }
    }
    shared_.NotifyAll();
}

void RecordingEncoder::finish() {
    {
        auto shared = shared_.Lock();
        if (shared->finishing) {
            if (!shared->error.empty()) {
                throw MovieError(shared->error);
            }
            return;
        }
        shared->finishing = true;
    }
    shared_.NotifyAll();
    if (thread_.joinable()) {
        thread_.join();
    }
    auto shared = shared_.Lock();
    shared->spare.clear();
    if (!shared->error.empty()) {
        throw MovieError(shared->error);
    }
}

} // namespace tillowen::movie
