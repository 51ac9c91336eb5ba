/*
 * Keeps the library track alive and forwards its media type and handle; neither call checks for a
 * null track.
 */
#include "platform/framework/QTTrackMBS.h"

#include "movie/Track.h"

namespace platform {

QTTrackMBS::QTTrackMBS(std::shared_ptr<tillowen::movie::Track> track) : track_(std::move(track)) {}

std::string QTTrackMBS::MediaType() const {
    return track_->mediaType().text();
}

std::int32_t QTTrackMBS::TrackHandle() const {
    return track_->handle();
}

} // namespace platform
