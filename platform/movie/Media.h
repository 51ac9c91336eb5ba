#pragma once

#include "FourCC.h"
#include "Sample.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tillowen::movie {

class CodecDescription; // the codec and its parameters; defined inside the library
class DataFile;         // an open file that holds sample data; defined inside the library

// A track's media: a sample table over one data file, with one codec description. Samples are
// only referenced here; their bytes stay on disk. Media is shared between tracks, movies, the
// scrap and undo states, so nothing here changes once a recording has finished.
//
// Threads: a recording's encoder thread appends samples (appendSample); everything else runs on
// the caller's thread and reads the table only after the recording has been drained.
class Media {
public:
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
    const std::vector<Sample>& samples() const { return samples_; }
    std::size_t sampleCount() const { return samples_.size(); }
    // True when every sample is a sync sample shown in decoding order (intra-only codecs).
    bool allSync() const { return allSync_; }
    // True when some samples are shown in another order than decoded (B-frames).
    bool reordered() const { return reordered_; }
    // First presentation time and the end of the last sample, in media time.
    std::int64_t startTime() const { return start_; }
    std::int64_t endTime() const { return end_; }

    // Sample indices (decoding order) sorted by presentation time.
    const std::vector<std::uint32_t>& presentationOrder() const;
    // Index into presentationOrder() of the sample shown at media time t (the last one that
    // starts at or before t), or -1 when t is before the first.
    std::int64_t presentationIndexAt(std::int64_t t) const;

private:
    FourCC type_;
    std::int64_t timeScale_;
    std::shared_ptr<const CodecDescription> codec_;
    std::shared_ptr<DataFile> data_;
    std::vector<Sample> samples_;
    bool allSync_ = true;
    bool reordered_ = false;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    mutable std::mutex orderMutex_;
    mutable std::vector<std::uint32_t> order_;
};

} // namespace tillowen::movie
