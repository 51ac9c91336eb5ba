/*
 * Keeps a track's edits in time order, together with their total duration and a hint (index and
 * start time) of the last boundary made. splitAt is the core: insert, remove, split, extract and
 * scale first cut boundaries with it, then change whole edits, then call mergeAround to join
 * neighbours that continue each other. Any operation that changes durations before the hint resets
 * it, because splitAt resumes its search from the hint.
 */
#include "EditList.h"

#include "internal/TimeArithmetic.h"

#include <algorithm>

namespace tillowen::movie {

bool EditList::continues(const Edit& a, const Edit& b) {
    // Two empty edits always join; an empty edit never joins a media edit.
    if (a.empty() || b.empty()) {
        return a.empty() && b.empty();
    }
    // Media edits join only on the same media, with the first's media time running straight into
    // the second's and at the same rate.
    return a.mediaIndex == b.mediaIndex && a.mediaTime + a.mediaDuration == b.mediaTime &&
           sameRatio(a.duration, a.mediaDuration, b.duration, b.mediaDuration);
}

void EditList::mergeAround(std::size_t index) {
    // Merge index with its right neighbour, then its left neighbour with it; the hint follows.
    auto mergeInto = [this](std::size_t left) {
        // The hint must follow the erased right edit. If it named that edit, it now names the
        // merged one, whose start is earlier by the left duration: with durations 10 and 20 and
        // the hint at index 1, start 10, it becomes index 0, start 0. Later indexes shift down by
        // one.
        if (hintIndex_ == left + 1) {
            hintIndex_ = left;
            hintStart_ -= edits_[left].duration;
        } else if (hintIndex_ > left + 1) {
            --hintIndex_;
        }
        edits_[left].duration += edits_[left + 1].duration;
        edits_[left].mediaDuration += edits_[left + 1].mediaDuration;
        edits_.erase(edits_.begin() + static_cast<std::ptrdiff_t>(left) + 1);
    };
    if (index + 1 < edits_.size() && continues(edits_[index], edits_[index + 1])) {
        mergeInto(index);
    }
    // The index check is needed because a caller may pass the position just past the last edit.
    if (index > 0 && index < edits_.size() && continues(edits_[index - 1], edits_[index])) {
        mergeInto(index - 1);
    }
}

void EditList::append(const Edit& edit) {
    // Zero or negative lengths are dropped, so the list never holds a zero-length edit.
    if (edit.duration <= 0) {
        return;
    }
    edits_.push_back(edit);
    duration_ += edit.duration;
    mergeAround(edits_.size() - 1);
}

void EditList::split(TimeValue start, TimeValue end, const SplitPlace& place) {
    // Boundaries at 0, at the end or outside the list already exist or mean nothing. start is cut
    // before end, so the hint moves forward.
    for (const TimeValue t : {start, end}) {
        if (t > 0 && t < duration_) {
            splitAt(t, place);
        }
    }
}

std::size_t EditList::splitAt(TimeValue t, const SplitPlace& place) {
    TimeValue start = 0;
    std::size_t i = 0;
    // Searching resumes at the hint only when t lies at or after it; otherwise it restarts at 0.
    if (hintIndex_ < edits_.size() && t >= hintStart_) {
        i = hintIndex_;
        start = hintStart_;
    }
    for (; i < edits_.size(); ++i) {
        Edit& e = edits_[i];
        // t already falls on a boundary, so nothing is cut.
        if (t == start) {
            hintIndex_ = i;
            hintStart_ = start;
            return i;
        }
        if (t < start + e.duration) {
            const TimeValue first = t - start;
            Edit second = e;
            second.duration = e.duration - first;
            if (!e.empty()) {
                // By default the media is shared in proportion: an edit of 10 showing 20 media
                // units, cut 3 in, keeps 6 media units in its first part.
                TimeValue mediaFirst = mulDiv(first, e.mediaDuration, e.duration);
                // The caller's placement replaces that share, clamped so that both parts stay
                // within the edit's media.
                if (const auto at = place ? place(e, start, t) : std::nullopt) {
                    mediaFirst = std::clamp<TimeValue>(*at - e.mediaTime, 0, e.mediaDuration);
                }
                second.mediaTime = e.mediaTime + mediaFirst;
                second.mediaDuration = e.mediaDuration - mediaFirst;
                e.mediaDuration = mediaFirst;
            }
            e.duration = first;
            edits_.insert(edits_.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
            hintIndex_ = i + 1;
            hintStart_ = t;
            return i + 1;
        }
        start += e.duration;
    }
    // A t at or past the end cuts nothing and names the end.
    return edits_.size();
}

void EditList::insert(TimeValue at, const std::vector<Edit>& edits) {
    if (at < 0) {
        return;
    }
    // Padding the gap makes `at` the list's end, so the next split returns the end position.
    if (at > duration_) {
        append(Edit{at - duration_, 0, 0, -1});
    }
    const std::size_t first = splitAt(at);
    std::vector<Edit> kept;
    kept.reserve(edits.size());
    for (const Edit& e : edits) {
        // Zero-length edits are dropped, and only the kept ones are added to the duration.
        if (e.duration > 0) {
            kept.push_back(e);
            duration_ += e.duration;
        }
    }
    edits_.insert(edits_.begin() + static_cast<std::ptrdiff_t>(first), kept.begin(), kept.end());
    const std::size_t index = first + kept.size();
    // Merge at the far boundary first so that `first` still names the right edit.
    if (index < edits_.size()) {
        mergeAround(index);
    }
    if (!edits_.empty()) {
        mergeAround(std::min(first, edits_.size() - 1));
    }
}

void EditList::insertEmpty(TimeValue at, TimeValue length) {
    if (length > 0) {
        insert(at, {Edit{length, 0, 0, -1}});
    }
}

void EditList::remove(TimeValue start, TimeValue length) {
    start = std::max<TimeValue>(start, 0);
    const TimeValue end = std::min(start + length, duration_);
    // A non-positive length, or a start at or past the end, removes nothing.
    if (length <= 0 || start >= end) {
        return;
    }
    const std::size_t first = splitAt(start);
    splitAt(end);
    // splitAt(end) left the hint past the removed span, whose durations are about to vanish.
    hintIndex_ = first;
    hintStart_ = start;
    std::size_t stop = first;
    TimeValue removed = 0;
    // With boundaries at both ends, whole edits add up to exactly end - start.
    while (stop < edits_.size() && removed < end - start) {
        removed += edits_[stop].duration;
        ++stop;
    }
    edits_.erase(edits_.begin() + static_cast<std::ptrdiff_t>(first),
                 edits_.begin() + static_cast<std::ptrdiff_t>(stop));
    duration_ -= removed;
    // The edits now meeting at the cut may continue each other; if the cut reached the end, the
    // new last edit is checked instead.
    if (first < edits_.size()) {
        mergeAround(first);
    } else if (!edits_.empty()) {
        mergeAround(edits_.size() - 1);
    }
    dropTrailingEmpty();
}

void EditList::dropTrailingEmpty() {
    while (!edits_.empty() && edits_.back().empty()) {
        duration_ -= edits_.back().duration;
        edits_.pop_back();
    }
}

std::vector<Edit> EditList::extract(TimeValue start, TimeValue length) const {
    std::vector<Edit> out;
    if (length <= 0) {
        return out;
    }
    // The splits are made on a copy, so the list itself stays unchanged.
    EditList copy = *this;
    const TimeValue end = start + length;
    if (start < copy.duration_) {
        const TimeValue inEnd = std::min(end, copy.duration_);
        copy.splitAt(inEnd);
        const std::size_t first = copy.splitAt(std::max<TimeValue>(start, 0));
        TimeValue taken = 0;
        for (std::size_t i = first; i < copy.edits_.size() && taken < inEnd - start; ++i) {
            out.push_back(copy.edits_[i]);
            taken += copy.edits_[i].duration;
        }
    }
    TimeValue covered = 0;
    for (const Edit& e : out) {
        covered += e.duration;
    }
    // Time past the end is padded with one empty edit: in a list 100 long, extract(90, 30) gives
    // the last 10 units plus an empty edit of 20.
    if (covered < length) {
        out.push_back(Edit{length - covered, 0, 0, -1});
    }
    return out;
}

bool EditList::scale(TimeValue start, TimeValue oldDuration, TimeValue newDuration) {
    if (oldDuration <= 0 || newDuration < 0 || start < 0) {
        return false;
    }
    // A span starting past the end has nothing to retime and counts as success.
    if (start >= duration_) {
        return true;
    }
    const TimeValue end = std::min(start + oldDuration, duration_);
    std::size_t i = splitAt(start);
    splitAt(end);
    hintIndex_ = i; // the durations after `start` are about to change
    hintStart_ = start;
    TimeValue pos = start;    // old position of the edit's start
    TimeValue newPos = start; // new position of the edit's start
    const std::size_t firstIndex = i;
    while (i < edits_.size() && pos < end) {
        Edit& e = edits_[i];
        const TimeValue oldEnd = pos + e.duration;
        // Each new end comes from the total old offset from start, so rounding never builds up.
        // For example, retiming 30 units to 60 turns edits of 10 and 20 into edits of 20 and 40.
        const TimeValue newEnd = start + mulDiv(oldEnd - start, newDuration, oldDuration);
        duration_ += (newEnd - newPos) - e.duration;
        e.duration = newEnd - newPos;
        pos = oldEnd;
        newPos = newEnd;
        // An edit squeezed to zero is erased in place, and i is not advanced.
        if (e.duration == 0) {
            edits_.erase(edits_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // The far boundary is merged first, so that firstIndex still names the right edit.
    if (i < edits_.size()) {
        mergeAround(i);
    }
    if (firstIndex < edits_.size()) {
        mergeAround(firstIndex);
    }
    return true;
}

TimeValue EditList::leadingEmpty() const {
    return !edits_.empty() && edits_.front().empty() ? edits_.front().duration : 0;
}

void EditList::setLeadingEmpty(TimeValue offset) {
    // Changing the offset moves every later start, so the hint goes back to the beginning.
    hintIndex_ = 0;
    hintStart_ = 0;
    offset = std::max<TimeValue>(offset, 0);
    const TimeValue current = leadingEmpty();
    if (current > 0) {
        duration_ -= current;
        edits_.erase(edits_.begin());
    }
    // An offset is never given to a list with no other edits, so the list never consists of an
    // empty edit alone; an offset of 0 only removes the existing one.
    if (offset > 0 && !edits_.empty()) {
        edits_.insert(edits_.begin(), Edit{offset, 0, 0, -1});
        duration_ += offset;
    }
}

std::optional<EditList::Position> EditList::find(TimeValue t) const {
    TimeValue start = 0;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // A negative t, or a t at or past the end, matches no edit.
        if (t >= start && t < start + edits_[i].duration) {
            return Position{i, start};
        }
        start += edits_[i].duration;
    }
    return std::nullopt;
}

void EditList::rescale(TimeValue fromScale, TimeValue toScale) {
    if (fromScale == toScale || fromScale <= 0 || toScale <= 0) {
        return;
    }
    TimeValue oldPos = 0;
    TimeValue newPos = 0;
    std::vector<Edit> out;
    for (Edit e : edits_) {
        oldPos += e.duration;
        // Each end is converted from its total old position, so the new total equals the whole
        // duration converted once. From scale 600 to 1000, edits of 3 and 3 end at 5 and 10 and so
        // last 5 each.
        const TimeValue end = mulDiv(oldPos, toScale, fromScale);
        e.duration = end - newPos;
        newPos = end;
        // Edits that round to zero length are dropped.
        if (e.duration > 0) {
            out.push_back(e);
        }
    }
    edits_ = std::move(out);
    duration_ = newPos;
    hintIndex_ = 0;
    hintStart_ = 0;
}

} // namespace tillowen::movie
