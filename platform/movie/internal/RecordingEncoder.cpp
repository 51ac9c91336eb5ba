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
    try {
        finish();
    } catch (const MovieError&) {
        // Reported by finish() to whoever asked; nothing more to do while going away.
    }
}

void RecordingEncoder::push(const FrameView& picture) {
    if (!picture.data || picture.width <= 0 || picture.height <= 0) {
        throw MovieError("Empty picture");
    }
    Picture p;
    {
        std::unique_lock lock(shared_.mutex);
        shared_.changed.wait(lock, [&] {
            return !shared_.error.empty() || shared_.queue.size() + shared_.inFlight < kQueueDepth;
        });
        if (!shared_.error.empty()) {
            throw MovieError(shared_.error);
        }
        if (shared_.finishing) {
            throw MovieError("The recording has already been finished");
        }
        if (!shared_.spare.empty()) {
            p = std::move(shared_.spare.back());
            shared_.spare.pop_back();
        }
        ++shared_.inFlight;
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
        std::lock_guard lock(shared_.mutex);
        --shared_.inFlight;
        shared_.queue.push_back(std::move(p));
    }
    shared_.changed.notify_all();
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
    std::int64_t index = 0;
    bool failed = false;
    while (true) {
        Picture p;
        {
            std::unique_lock lock(shared_.mutex);
            shared_.changed.wait(
                lock, [&] { return !shared_.queue.empty() || shared_.finishing || stop.stop_requested(); });
            if (shared_.queue.empty()) {
                break;
            }
            p = std::move(shared_.queue.front());
            shared_.queue.pop_front();
        }
        if (!failed) {
            try {
                encoder_->encodeBgra(p.pixels.data(), p.width, p.height, p.width * 4, index++, sink);
            } catch (const std::exception& e) {
                failed = true;
                std::lock_guard lock(shared_.mutex);
                shared_.error = e.what();
            }
        }
        {
            std::lock_guard lock(shared_.mutex);
            shared_.spare.push_back(std::move(p));
        }
        shared_.changed.notify_all();
    }
    if (!failed) {
        try {
            encoder_->flush(sink);
        } catch (const std::exception& e) {
            std::lock_guard lock(shared_.mutex);
            shared_.error = e.what();
        }
    }
    shared_.changed.notify_all();
}

void RecordingEncoder::finish() {
    {
        std::lock_guard lock(shared_.mutex);
        if (shared_.finishing) {
            if (!shared_.error.empty()) {
                throw MovieError(shared_.error);
            }
            return;
        }
        shared_.finishing = true;
    }
    shared_.changed.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(shared_.mutex);
    shared_.spare.clear();
    if (!shared_.error.empty()) {
        throw MovieError(shared_.error);
    }
}

} // namespace tillowen::movie
