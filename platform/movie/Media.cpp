#include "Media.h"

#include "internal/CodecDescription.h"
#include "internal/DataFile.h"

#include <algorithm>
#include <numeric>

namespace tillowen::movie {

Media::Media(FourCC type, std::int64_t timeScale, std::shared_ptr<const CodecDescription> codec,
             std::shared_ptr<DataFile> data)
    : type_(type), timeScale_(timeScale), codec_(std::move(codec)), data_(std::move(data)) {}

Media::~Media() = default;

int Media::width() const {
    return codec_->parameters()->width;
}
int Media::height() const {
    return codec_->parameters()->height;
}
int Media::sampleRate() const {
    return codec_->parameters()->sample_rate;
}
int Media::channels() const {
    return codec_->parameters()->ch_layout.nb_channels;
}

void Media::appendSample(const Sample& sample) {
    if (samples_.empty()) {
        start_ = sample.pts();
        end_ = sample.pts() + sample.duration;
    } else {
        start_ = std::min(start_, sample.pts());
        end_ = std::max(end_, sample.pts() + sample.duration);
        if (sample.pts() < samples_.back().pts()) {
            allSync_ = false; // reordered frames: not decodable one by one
            reordered_ = true;
        }
    }
    if (!sample.sync) {
        allSync_ = false;
    }
    if (sample.ctsOffset != 0) {
        reordered_ = true;
    }
    samples_.push_back(sample);
    std::lock_guard lock(orderMutex_);
    order_.clear();
}

const std::vector<std::uint32_t>& Media::presentationOrder() const {
    std::lock_guard lock(orderMutex_);
    if (order_.size() != samples_.size()) {
        order_.resize(samples_.size());
        std::iota(order_.begin(), order_.end(), 0u);
        std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return samples_[a].pts() < samples_[b].pts();
        });
    }
    return order_;
}

std::int64_t Media::presentationIndexAt(std::int64_t t) const {
    const auto& order = presentationOrder();
    auto it = std::upper_bound(order.begin(), order.end(), t, [&](std::int64_t value, std::uint32_t i) {
        return value < samples_[i].pts();
    });
    return static_cast<std::int64_t>(it - order.begin()) - 1;
}

} // namespace tillowen::movie
