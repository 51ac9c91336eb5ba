#include "movies/MovieExtensions.h"

#include <algorithm>

#include "app/QT_API.h"

using namespace platform;

namespace MovieExtensions {

PicturePtr GetMoviePicture2(EditableMovie& m, std::int32_t time, bool /*flag*/) {
    QT_API::SetMovieTimeValue(m.Handle(), time);
    PicturePtr pic;
    const auto found = theFrameIdx.find(m.Handle());
    if (found == theFrameIdx.end()) {
        // The first grab from this movie: it draws at its natural size into a picture of its own.
        const int w = std::max(1, m.BaseMovieWidth());
        const int h = std::max(1, m.BaseMovieHeight());
        QT_API::SetMovieBox(m.Handle(), 0, 0, w, h);
        SetAllowBlackliningMBS(m, false);
        SetHighQualityMBS(m, true);
        pic = std::make_shared<Picture>(w, h);
        theFrames.push_back(pic);
        theFrameIdx[m.Handle()] = theFrames.size() - 1;
        ShowMovieMBS(m, pic);
    } else {
        pic = theFrames[found->second];
    }
    MoviePollMBS(m);
    return pic;
}

void InitGetMoviePicture() {
    theFrameIdx.clear();
    theFrames.clear();
}

} // namespace MovieExtensions
