#pragma once

#include "EditList.h"
#include "FourCC.h"
#include "Frame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;
class Movie;
class RecordingEncoder;

// A track of a movie: a media type, an edit list in movie time and the media it shows.
// The track offset is the empty edit at the start of the edit list.
//
// Threads: all calls on the caller's (event loop) thread. A recording's encoder thread is owned
// by the track and only appends samples to the track's media.
class Track : public std::enable_shared_from_this<Track> {
public:
    Track(std::weak_ptr<Movie> movie, FourCC mediaType);
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    std::int32_t handle() const { return handle_; }
    std::shared_ptr<Movie> movie() const { return movie_.lock(); }
    FourCC mediaType() const { return type_; }
    bool isVideo() const;
    bool isSound() const;

    const EditList& editList() const { return edits_; }
    EditList& editList() { return edits_; }
    const std::vector<std::shared_ptr<Media>>& medias() const { return medias_; }
    // Adds a media (or finds it when already there) and returns its index for edits.
    int addMedia(const std::shared_ptr<Media>& media);
    void setMedias(std::vector<std::shared_ptr<Media>> medias) { medias_ = std::move(medias); }

    // Duration and offset in movie time.
    TimeValue duration() const { return edits_.duration(); }
    double durationSeconds() const;
    TimeValue offset() const { return edits_.leadingEmpty(); }
    void setOffset(TimeValue offset) { edits_.setLeadingEmpty(offset); }

    // Track settings that CopyTrackSettings copies.
    int width() const { return width_; }
    int height() const { return height_; }
    void setDimensions(int width, int height);
    double volume() const { return volume_; }
    void setVolume(double volume) { volume_ = volume; }
    void copySettingsFrom(const Track& other);

    // Segment edits on this track alone, in movie time (source times in the source's movie time).
    void insertSegment(const Track& source, TimeValue sourceStart, TimeValue sourceDuration, TimeValue at);
    void deleteSegment(TimeValue start, TimeValue duration);
    void insertEmptySegment(TimeValue at, TimeValue duration) { edits_.insertEmpty(at, duration); }
    bool scaleSegment(TimeValue start, TimeValue oldDuration, TimeValue newDuration) {
        return edits_.scale(start, oldDuration, newDuration);
    }

    // --- Recording pictures (video tracks made by Movie::newVideoTrack) ---
    // The rate the pictures get (see Movie::newVideoTrack); 0 for a rate of 0, so that the track
    // takes no pictures.
    double frameRate() const { return frameRate_; }
    // The rate of its pictures: frameRate() for a recording track, else how many pictures a
    // second its first media with pictures holds; 0 when that cannot be told.
    double pictureRate() const;
    // Time-scale units of the movie that one appended picture lasts.
    TimeValue frameDuration() const { return frameDuration_; }
    // Compressor by four-character code (see Compressors.h) and quality 0 to 100; set before the
    // first picture. Throws MovieError naming the code, keeping the compressor it had, when no
    // such compressor is installed.
    void setCompression(FourCC codec, double quality);
    FourCC compressionType() const { return codec_; }
    double compressionQuality() const { return quality_; }
    // Encodes the picture as the next frame, frameDuration() long. The picture is copied; the
    // encoding runs on the track's encoder thread, which may lag behind by a few frames. Throws
    // MovieError when the encoder failed on an earlier picture.
    void appendPicture(const FrameView& picture);
    // The same without a copy: the encoder thread reads the pixels in place and drops its
    // reference to `owner`, which keeps them, once they are encoded (or dropped). The caller
    // writes no more into them.
    void appendPicture(const FrameView& picture, std::shared_ptr<const void> owner);

    // --- Recording sound (sound tracks made by Movie::newSoundTrack) ---
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Appends interleaved signed 16-bit samples (frames x channels values) to the movie's file.
    void appendSamples(const std::int16_t* interleaved, std::size_t frames);
    // Appends a stretch of another movie's sound track, in seconds of that movie.
    void appendSoundTrackSegment(const Track& source, double startSeconds, double durationSeconds);

    // Waits until every appended picture is encoded and in the file; rethrows an encoder error,
    // after which the track ends with the last picture that reached the file.
    void finishRecording();
    bool recording() const { return encoder_ != nullptr; }
    // Made by Movie::newVideoTrack: kept in the file even when no picture was appended.
    bool recordingVideo() const { return recordingVideo_; }

private:
    friend class Movie;
    void initRecordingVideo(int width, int height, double fps, TimeValue frameDuration);
    void initRecordingSound(int sampleRate, int channels);
    void keepEncodedPictures(const Media& media);

    std::weak_ptr<Movie> movie_;
    FourCC type_;
    std::int32_t handle_ = 0;
    EditList edits_;
    std::vector<std::shared_ptr<Media>> medias_;
    int width_ = 0;
    int height_ = 0;
    double volume_ = 1.0;

    bool recordingVideo_ = false; // made by Movie::newVideoTrack, even without a frame rate
    double frameRate_ = 0;
    TimeValue frameDuration_ = 0;
    FourCC codec_{"mjpa"};
    double quality_ = 75;
    std::unique_ptr<RecordingEncoder> encoder_;
    std::int64_t framesAppended_ = 0;

    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t soundFrames_ = 0;
};

} // namespace tillowen::movie
