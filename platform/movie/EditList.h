#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tillowen::movie {

using TimeValue = std::int64_t;

// One entry of a track's edit list: `duration` units of movie time that show `mediaDuration`
// units of one media of the track starting at `mediaTime`, or nothing at all (an empty edit).
// The play rate is implied by the two durations, so splitting an edit stays exact.
struct Edit {
    TimeValue duration = 0;
    TimeValue mediaTime = 0;
    TimeValue mediaDuration = 0;
    int mediaIndex = -1; // index into the track's media list, -1 for an empty edit

    bool empty() const { return mediaIndex < 0; }
    bool operator==(const Edit&) const = default;
};

// A track's edit list in movie time, starting at time 0. All operations clamp to what exists
// and keep the list free of zero-length edits; neighbours that continue each other are merged.
class EditList {
public:
    EditList() = default;
    // Copies start their searches afresh.
    EditList(const EditList& other) : edits_(other.edits_), duration_(other.duration_) {}
    EditList& operator=(const EditList& other) {
        edits_ = other.edits_;
        duration_ = other.duration_;
        hintIndex_ = 0;
        hintStart_ = 0;
        return *this;
    }
    EditList(EditList&&) = default;
    EditList& operator=(EditList&&) = default;

    const std::vector<Edit>& edits() const { return edits_; }
    TimeValue duration() const { return duration_; }
    bool empty() const { return edits_.empty(); }

    void append(const Edit& edit);
    // Inserts `edits` at `at`; a gap after the present end is filled with an empty edit.
    void insert(TimeValue at, const std::vector<Edit>& edits);
    void insertEmpty(TimeValue at, TimeValue length);
    void remove(TimeValue start, TimeValue length);
    // Where an edit split at movie time t starts in its media: given the edit, the movie time it
    // starts at and t; nothing where the share of the edit's media time is right.
    using SplitPlace = std::function<std::optional<TimeValue>(const Edit&, TimeValue editStart, TimeValue t)>;
    // Makes edit boundaries at `start` and `end`, the media times of the splits placed by
    // `place`.
    void split(TimeValue start, TimeValue end, const SplitPlace& place);
    // The stretch [start, start + length) as edits; time past the end comes back as empty.
    std::vector<Edit> extract(TimeValue start, TimeValue length) const;
    // Retimes [start, start + oldDuration) to last newDuration; later edits move accordingly.
    // Returns false (and changes nothing) when oldDuration or newDuration is negative or
    // oldDuration is 0.
    bool scale(TimeValue start, TimeValue oldDuration, TimeValue newDuration);

    // Removes empty edits at the end: they show nothing and are no part of the track.
    void dropTrailingEmpty();

    // Duration of the empty edit at the start (the track offset).
    TimeValue leadingEmpty() const;
    void setLeadingEmpty(TimeValue offset);

    struct Position {
        std::size_t index;
        TimeValue editStart;
    };
    // The edit that shows movie time t, if any.
    std::optional<Position> find(TimeValue t) const;

    // Converts every duration from one movie time scale to another (rounding cumulatively).
    void rescale(TimeValue fromScale, TimeValue toScale);

private:
    // Makes an edit boundary at t (0 <= t <= duration) and returns the index of the edit that
    // starts there (edits_.size() at the end).
    std::size_t splitAt(TimeValue t, const SplitPlace& place = {});
    void mergeAround(std::size_t index);
    static bool continues(const Edit& a, const Edit& b);

    std::vector<Edit> edits_;
    TimeValue duration_ = 0;
    // Where the last boundary was made: edits before it are unchanged by most operations, so a
    // series of operations moving forward (the per-frame retiming) does not rescan the list.
    std::size_t hintIndex_ = 0;
    TimeValue hintStart_ = 0;
};

} // namespace tillowen::movie
