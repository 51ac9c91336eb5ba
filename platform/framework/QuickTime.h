#pragma once
// Movies as the program uses them: editable movies, video and sound tracks, appending pictures,
// saving and flattening, and the installed compressors. Backed by the program's movie library.

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FolderItem.h"
#include "platform/framework/Picture.h"

namespace tillowen::movie {
class Movie;
class Track;
} // namespace tillowen::movie

namespace platform {

class EditableMovie;
class QTTrack;
class QTVideoTrack;
class QTSoundTrack;
using EditableMoviePtr = std::shared_ptr<EditableMovie>;
using QTVideoTrackPtr = std::shared_ptr<QTVideoTrack>;
using QTSoundTrackPtr = std::shared_ptr<QTSoundTrack>;

class QTTrack {
public:
    explicit QTTrack(std::shared_ptr<tillowen::movie::Track> track);
    virtual ~QTTrack();
    double Duration() const; // seconds
    std::int32_t Handle() const;
    tillowen::movie::Track& track() const { return *track_; }
    std::shared_ptr<tillowen::movie::Track> trackPtr() const { return track_; }

protected:
    std::shared_ptr<tillowen::movie::Track> track_;
};

class QTVideoTrack : public QTTrack {
public:
    using QTTrack::QTTrack;
    std::string CompressionType() const;
    // A four-character compressor code; throws (a std::exception naming the code, the track
    // keeping its compressor) when no such compressor is installed.
    void SetCompressionType(const std::string& code);
    double CompressionQuality() const;
    void SetCompressionQuality(double quality); // 0 to 100
    // The rate the track was made with; 0 when that timed no picture (0, negative, NaN,
    // infinite): such a track takes no picture and is saved empty. A track read from a file:
    // how many pictures a second it holds, 0 when that cannot be told.
    double FrameRate() const;
    // Appends the picture as the next frame; it lasts 1/FrameRate until retimed. A picture of
    // another size is scaled to the track's size. Throws a std::exception whose what() is the
    // short reason when the picture cannot be recorded; after a write failure (a full disk)
    // every later append throws it too, and CommitChanges keeps the frames written before.
    // The picture is copied, unless its pixels are lent (ScreenshotFrame): those are encoded in
    // place, and nothing more may be drawn into the picture.
    void AppendPicture(const Picture& picture);
};

class QTSoundTrack : public QTTrack {
public:
    using QTTrack::QTTrack;
    // Copies the stretch [position, position + duration) seconds of the source track to the end.
    void AppendSoundTrackSegment(const QTSoundTrack& source, double position, double duration);
};

class EditableMovie {
public:
    explicit EditableMovie(std::shared_ptr<tillowen::movie::Movie> movie);
    ~EditableMovie();

    // A movie file opened for editing; nil when it is no movie the library can read. The
    // reason, when asked for, says why in a short text that names the file.
    static EditableMoviePtr OpenEditableMovie(const FolderItem& file, std::string* reason = nullptr);
    // What of an opened file could not be read and is not in the movie, in a short text that
    // names the file; empty when the movie holds all of it.
    std::string UnreadPart() const;
    // Whether the file holds a QuickTime movie, by its first bytes: a file type box of the
    // QuickTime brand, or (in files older than that box) one of the atoms a QuickTime file starts
    // with. False when the file cannot be read.
    static bool IsQuickTimeFile(const FolderItem& file);
    // A new, empty movie recording into the file; nil when it cannot be made (reason as above,
    // naming the folder when the folder refuses), and then no file is left behind.
    static EditableMoviePtr CreateMovie(const FolderItem& file, std::string* reason = nullptr);

    QTVideoTrackPtr NewVideoTrack(int width, int height, double fps);
    QTSoundTrackPtr NewSoundTrack();
    // Tracks by kind, counted from 1; nil when there is none.
    QTVideoTrackPtr VideoTrack(int index) const;
    QTSoundTrackPtr SoundTrack(int index) const;
    int TrackCount() const;

    int TimeScale() const;
    double Duration() const; // seconds
    int BaseMovieWidth() const;
    int BaseMovieHeight() const;
    std::int32_t Handle() const;

    bool SaveOnClose = true;
    // Writes the movie to its file; false on failure (the old file stays intact), with the
    // reason when asked for. A recording whose appends failed is still saved (true) with the
    // frames that reached its file; when its sound no longer fits on the disk it is saved with
    // its pictures alone (true), and `leftOut` (when given) says so and why.
    bool CommitChanges(std::string* reason = nullptr, std::string* leftOut = nullptr);
    // The file the movie is saved in: for a recording whose file was moved while it ran (its
    // folder renamed), where CommitChanges found and saved it.
    FolderItemPtr File() const;
    // A self-contained copy of the movie in the destination; false on failure (reason as above).
    // Pictures the file cannot hold as they are (VP8, VP9) are compressed again with the
    // compressor of that four-character code at its best quality (H.264 when none is given).
    // Written over the movie's own file, the movie then reads the new file and its Undo the
    // replaced one, as after CommitChanges.
    bool Flatten(const FolderItem& destination, bool fastStart = true, std::string* reason = nullptr,
                 const std::string& compressor = {});
    // Appends the stretch [start, start + duration) seconds of the source at the end.
    void AppendMovieSegment(const EditableMovie& source, double start, double duration);

    // The player's selection and current time, in seconds; values are clamped to the movie.
    double SelStart() const;
    void SetSelStart(double seconds);
    double SelLength() const;
    void SetSelLength(double seconds);
    double Position() const;
    void SetPosition(double seconds);
    // The player's editing over the selection, through the movie clipboard that every movie
    // shares; one level of undo (Undo twice redoes). Cut, Paste, Clear and Trim stop at nothing:
    // an empty selection cuts and clears nothing, and Paste with an empty clipboard does nothing.
    void Cut();
    void Copy() const;
    void Paste();
    void Clear();
    void Trim();
    void Undo();
    bool CanUndo() const;
    // Retimes [start, start + oldDuration) seconds to last newDuration seconds on every track;
    // Undo goes back to the state before. False when the stretch lies outside the movie.
    bool ScaleMovieSegment(double start, double oldDuration, double newDuration);
    // The picture shown at that time (the first video track); nil where no picture is shown.
    PicturePtr FrameAt(double seconds);

    tillowen::movie::Movie& movie() const { return *movie_; }
    std::shared_ptr<tillowen::movie::Movie> moviePtr() const { return movie_; }

private:
    std::shared_ptr<tillowen::movie::Movie> movie_;
};

// The installed image compressors, as a component enumeration: NextComponentOfType("imco") moves to
// the next one and returns false when none is left; SubType and Name describe it.
class QTComponentInformationMBS {
public:
    QTComponentInformationMBS();
    bool NextComponentOfType(const std::string& type);
    std::string SubType() const;
    std::string Name() const;

private:
    std::vector<std::pair<std::string, std::string>> list_;
    int index_ = -1;
};

} // namespace platform
