#pragma once

#include "FourCC.h"
#include "Sample.h"
#include "common/Guarded.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tillowen::movie {

class CodecDescription; // the codec and its parameters; defined inside the library
class DataFile;         // an open file that holds sample data; defined inside the library

// A track's media: a sample table over one data file, with one codec description. Samples are
// only referenced here; their bytes stay on disk. Media is shared between tracks, movies, the
// scrap and undo states, so nothing here changes once a recording has finished.
//
// Threads: a recording's encoder thread appends samples (appendSample) while other threads may
// read the table: the sample table sits beside its mutex, and every call takes it and hands back
// a copy, never a reference into the table, which an append may move.
class Media {
public:
    // `data` may be null for a media without samples that only describes a track's kind.
    Media(FourCC type, std::int64_t timeScale, std::shared_ptr<const CodecDescription> codec,
          std::shared_ptr<DataFile> data);
    ~Media();

    FourCC type() const { return type_; }
    std::int64_t timeScale() const { return timeScale_; }
    const CodecDescription& codec() const { return *codec_; }
    std::shared_ptr<const CodecDescription> codecShared() const { return codec_; }
    DataFile& data() const { return *data_; }
    std::shared_ptr<DataFile> dataShared() const { return data_; }

    int width() const;
    int height() const;
    int sampleRate() const;
    int channels() const;

    void appendSample(const Sample& sample);
    // Sample `index` of the table, in decoding order (index < sampleCount()).
    Sample sample(std::size_t index) const { return table_.Lock()->samples.at(index); }
    std::size_t sampleCount() const { return table_.Lock()->samples.size(); }
    // True when every sample is a sync sample shown in decoding order (intra-only codecs).
    bool allSync() const { return table_.Lock()->allSync; }
    // True when some samples are shown in another order than decoded (B-frames).
    bool reordered() const { return table_.Lock()->reordered; }
    // First presentation time and the end of the last sample, in media time.
    std::int64_t startTime() const { return table_.Lock()->start; }
    std::int64_t endTime() const { return table_.Lock()->end; }

    // The sample (its decoding-order index) shown `presentationIndex`-th, counting in
    // presentation order (presentationIndex < sampleCount()).
    std::uint32_t sampleShownAt(std::size_t presentationIndex) const;
    // Presentation index of the sample shown at media time t (the last one that starts at or
    // before t), or -1 when t is before the first.
    std::int64_t presentationIndexAt(std::int64_t t) const;

private:
    FourCC type_;
    std::int64_t timeScale_;
    std::shared_ptr<const CodecDescription> codec_;
    std::shared_ptr<DataFile> data_;

    struct Table {
        std::vector<Sample> samples;
        bool allSync = true;
        bool reordered = false;
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::vector<std::uint32_t> order; // presentation order, sorted when first asked for
    };
    // Sorts the presentation order when the samples have changed since it was last sorted.
    static const std::vector<std::uint32_t>& sortedOrder(Table& table);

    // Readers that sort the order change the table, so const calls lock it too.
    mutable platform::common::Guarded<Table> table_;

public:
    // The sample table held locked for one pass over it: what the calls above give, without
    // taking the lock for each sample. Appends wait meanwhile. Call no other method of this media
    // while it lives (they would wait for it).
    class Samples {
    public:
        std::size_t size() const { return table_->samples.size(); }
        const Sample& operator[](std::size_t index) const { return table_->samples.at(index); }
        bool allSync() const { return table_->allSync; }
        bool reordered() const { return table_->reordered; }
        std::uint32_t shownAt(std::size_t presentationIndex) const;
        std::int64_t presentationIndexAt(std::int64_t t) const;

    private:
        friend class Media;
        explicit Samples(platform::common::Guarded<Table>::Access access)
            : access_(std::move(access)), table_(&*access_) {}
        platform::common::Guarded<Table>::Access access_;
        Table* table_;
    };
    Samples lockSamples() const { return Samples(table_.Lock()); }
};

} // namespace tillowen::movie
