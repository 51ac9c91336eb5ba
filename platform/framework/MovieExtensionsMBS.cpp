/*
 * Lets callers set a movie's display size and draw its current frame into a Picture. ShowMovieMBS
 * stores a weak link from the movie's handle to its target picture in a shared map. MoviePollMBS
 * looks that target up, scales the frame at the current time to the target's size, and copies it
 * in row by row. The quality hints accept their arguments and change nothing.
 */
#include "platform/framework/MovieExtensionsMBS.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <map>

#include "movie/Movie.h"
#include "platform/framework/QuickTime.h"

namespace platform {

namespace {

// Each movie's drawing target, by movie handle.
std::map<std::int32_t, std::weak_ptr<Picture>>& targets() {
    static std::map<std::int32_t, std::weak_ptr<Picture>> map;
    return map;
}

} // namespace

void SetMovieWidthMBS(EditableMovie& movie, int width) {
    auto box = movie.movie().box();
    box.right = box.left + width;
    movie.movie().setBox(box);
}

void SetMovieHeightMBS(EditableMovie& movie, int height) {
    auto box = movie.movie().box();
    box.bottom = box.top + height;
    movie.movie().setBox(box);
}

void SetAllowBlackliningMBS(EditableMovie& /*movie*/, bool /*allow*/) {}
void SetHighQualityMBS(EditableMovie& /*movie*/, bool /*high*/) {}

int ShowMovieMBS(EditableMovie& movie, const PicturePtr& target) {
    auto& map = targets();
    // Entries whose picture is gone are pruned on every registration. Registering the same movie
    // again replaces its target.
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    map[movie.Handle()] = target;
    return 0;
}

bool MoviePollMBS(EditableMovie& movie) {
    const auto it = targets().find(movie.Handle());
    if (it == targets().end()) {
        return false;
    }
    const PicturePtr target = it->second.lock();
    if (!target) {
        return false;
    }
    auto& m = movie.movie();
    const auto frame = m.frameAt(m.currentTime());
    if (!frame) {
        return false;
    }
    // The QImage wraps the frame's pixels without copying them; scaling, when the sizes differ,
    // produces a separate image.
    QImage view(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32);
    if (frame->width != target->Width() || frame->height != target->Height()) {
        view = view.scaled(target->Width(), target->Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    }
    // Each row copies only the shorter of the two row lengths in bytes, so neither buffer is read
    // or written past its row.
    const int row = std::min<int>(target->BytesPerLine(), static_cast<int>(view.bytesPerLine()));
    for (int y = 0; y < target->Height(); ++y) {
        std::memcpy(target->Bits() + static_cast<std::ptrdiff_t>(y) * target->BytesPerLine(),
                    view.constScanLine(y), static_cast<std::size_t>(row));
    }
    return true;
}

QTTrackMBSPtr GetTrackIndexMBS(const EditableMovie& movie, int index) {
    auto track = movie.movie().track(index);
    // A null track becomes a null pointer rather than a wrapper around nothing.
    return track ? std::make_shared<QTTrackMBS>(std::move(track)) : nullptr;
}

} // namespace platform
