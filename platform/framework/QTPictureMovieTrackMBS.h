#pragma once
// Pictures compressed, one after another, into a new video track of a movie.

#include <memory>
#include <string>

#include "platform/framework/Picture.h"

namespace platform {

class EditableMovie;
class QTVideoTrack;

// Set the compression settings, then CreateTrack, AddPicture for each frame and CloseTrack.
//
// Threads: the event loop's thread (the track encodes on a thread of its own, which CloseTrack
// waits for).
class QTPictureMovieTrackMBS {
public:
    QTPictureMovieTrackMBS();
    ~QTPictureMovieTrackMBS();
    QTPictureMovieTrackMBS(const QTPictureMovieTrackMBS&) = delete;
    QTPictureMovieTrackMBS& operator=(const QTPictureMovieTrackMBS&) = delete;

    std::string CompressionCodec = "mjpa"; // a four-character compressor code
    int Quality = 512;                     // 0 (least) to 1023 (most)
    int TimeScale = 600;                   // units per second of the movie, when it is still empty
    double FrameDuration = 1.0 / 30;       // seconds each picture lasts

    // A new video track of that size in the movie; false (see LastError) when it cannot be made.
    bool CreateTrack(EditableMovie& movie, int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Compresses the picture as the next frame (scaled to the track's size); false on failure.
    bool AddPicture(const Picture& picture);
    // Waits until every picture is in the movie's file; false (see LastError) when some could
    // not be compressed or written. The object adds nothing after it.
    bool CloseTrack();
    const std::string& LastError() const { return lastError_; }

private:
    std::shared_ptr<QTVideoTrack> track_;
    int width_ = 0;
    int height_ = 0;
    std::string lastError_;
};

} // namespace platform
