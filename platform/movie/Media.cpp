/*
 * Implements the sample table: each append updates the presentation time range and the allSync and
 * reordered flags under the table lock, then clears the cached presentation order. Readers rebuild
 * that order lazily in sortedOrder by sorting decoding-order indices by presentation time, and
 * answer lookups through a locked Samples view. Picture size and sound format come from the shared
 * codec description.
 */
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
    auto table = table_.Lock();
    // The first sample sets the range outright; later ones only widen it.
    if (table->samples.empty()) {
        table->start = sample.pts();
        table->end = sample.pts() + sample.duration;
    } else {
        table->start = std::min(table->start, sample.pts());
        table->end = std::max(table->end, sample.pts() + sample.duration);
        // A sample shown earlier than the one decoded before it means decoding and display order
        // differ.
        if (sample.pts() < table->samples.back().pts()) {
            table->allSync = false; // reordered frames: not decodable one by one
            table->reordered = true;
        }
    }
    if (!sample.sync) {
        table->allSync = false;
    }
    if (sample.ctsOffset != 0) {
        table->reordered = true;
    }
    table->samples.push_back(sample);
    // Clearing the order makes its size differ from the table's, so the next reader sorts again.
    table->order.clear();
}

const std::vector<std::uint32_t>& Media::sortedOrder(Table& table) {
    if (table.order.size() != table.samples.size()) {
        table.order.resize(table.samples.size());
        std::iota(table.order.begin(), table.order.end(), 0u);
        // stable_sort keeps decoding order among samples with equal times.
        std::stable_sort(table.order.begin(), table.order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return table.samples[a].pts() < table.samples[b].pts();
        });
    }
    return table.order;
}

std::uint32_t Media::sampleShownAt(std::size_t presentationIndex) const {
    return lockSamples().shownAt(presentationIndex);
}

std::int64_t Media::presentationIndexAt(std::int64_t t) const {
    return lockSamples().presentationIndexAt(t);
}

std::uint32_t Media::Samples::shownAt(std::size_t presentationIndex) const {
    return sortedOrder(*table_).at(presentationIndex);
}

std::int64_t Media::Samples::presentationIndexAt(std::int64_t t) const {
    Table& table = *table_;
    const auto& order = sortedOrder(table);
    auto it = std::upper_bound(order.begin(), order.end(), t, [&](std::int64_t value, std::uint32_t i) {
        return value < table.samples[i].pts();
    });
    // Example: times 0, 10, 20 and t = 15 give upper_bound at position 2, so index 1; t = -5 gives
    // -1.
    return static_cast<std::int64_t>(it - order.begin()) - 1;
}

} // namespace tillowen::movie
