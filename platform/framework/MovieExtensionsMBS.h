#pragma once
// Extension calls on movies: their display size, drawing quality, and drawing into a picture,
// and their tracks by number.
//
// Threads: the event loop's thread.

#include <memory>

#include "platform/framework/Picture.h"
#include "platform/framework/QTTrackMBS.h"

namespace platform {

class EditableMovie;

// The movie's display box keeps its origin and gets this width or height.
void SetMovieWidthMBS(EditableMovie& movie, int width);
void SetMovieHeightMBS(EditableMovie& movie, int height);
// Drawing hints; the movie always draws at full quality without black lines, so these calls are
// accepted and change nothing.
void SetAllowBlackliningMBS(EditableMovie& movie, bool allow);
void SetHighQualityMBS(EditableMovie& movie, bool high);
// From now on MoviePollMBS draws the movie into this picture (held weakly: once the picture is
// gone, nothing is drawn). Returns 0.
int ShowMovieMBS(EditableMovie& movie, const PicturePtr& target);
// Draws the movie's picture at its current time into its target, scaled to the target's size;
// false when there is no target or no picture at that time (the target then keeps what it had).
bool MoviePollMBS(EditableMovie& movie);

// The movie's track number `index` (from 1), or nil.
QTTrackMBSPtr GetTrackIndexMBS(const EditableMovie& movie, int index);

} // namespace platform
