#pragma once

#include "EditList.h"
#include "Frame.h"
#include "MovieTypes.h"
#include "Track.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tillowen::movie {

class DataFile;
class FrameReader;

// A movie kept in memory: time scale, box, current time, tracks with edit lists over media whose
// samples stay on disk. Stored in QuickTime (.mov) files.
//
// Threads: every call on the caller's (event loop) thread; a movie is never used from two threads
// at once. Recording tracks run an encoder thread of their own (see Track).
class Movie : public std::enable_shared_from_this<Movie> {
public:
    // CreateMovie: a new, empty movie whose recording data goes into `path` (created or emptied
    // now). CommitChanges writes its header. Throws MovieError.
    static std::shared_ptr<Movie> create(const std::filesystem::path& path);
    // A movie with no file of its own (the scrap, temporary copies).
    static std::shared_ptr<Movie> createInMemory(std::int64_t timeScale = 600);
    // OpenEditableMovie: any file that FFmpeg reads with a video or sound stream. Throws MovieError
    // with a message for the user when the file cannot be read.
    static std::shared_ptr<Movie> open(const std::filesystem::path& path);
    // The same, returning null and the message instead of throwing.
    static std::shared_ptr<Movie> open(const std::filesystem::path& path, std::string& error) noexcept;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Only for the factories above (make_shared needs it public; the token keeps others out).
    Movie(Token, std::int64_t timeScale);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    std::int32_t handle() const { return handle_; }
    const std::filesystem::path& path() const { return path_; }

    std::int64_t timeScale() const { return timeScale_; }
    // Changes the time scale, converting every edit's duration.
    void setTimeScale(std::int64_t timeScale);
    TimeValue duration() const;
    double durationSeconds() const;
    TimeValue secondsToTime(double seconds) const;
    double timeToSeconds(TimeValue t) const;

    MovieBox box() const;
    void setBox(const MovieBox& box) { box_ = box; }
    // Natural size: the largest video track.
    int baseWidth() const;
    int baseHeight() const;
    TimeValue currentTime() const { return currentTime_; }
    void setCurrentTime(TimeValue t) { currentTime_ = t; }

    // What of the file the movie was opened from could not be read and is not in the movie (the
    // file named, then why); empty when it holds all of it.
    const std::string& unreadPart() const { return unreadPart_; }

    // Tracks, counted from 1 as the program counts them; null when there is no such track.
    int trackCount() const { return static_cast<int>(tracks_.size()); }
    std::shared_ptr<Track> track(int index) const;
    std::shared_ptr<Track> videoTrack(int index) const;
    std::shared_ptr<Track> soundTrack(int index) const;
    const std::vector<std::shared_ptr<Track>>& tracks() const { return tracks_; }

    // A video track for recording: pictures appended last 1/fps seconds each. Choose the movie's
    // time scale so that 1/fps is a whole number of units when the movie is still empty.
    std::shared_ptr<Track> newVideoTrack(int width, int height, double fps);
    // A sound track for recording signed 16-bit PCM.
    std::shared_ptr<Track> newSoundTrack(int sampleRate = 48000, int channels = 2);
    // AddEmptyTrackToMovie: an empty track of the same kind and settings as `like`.
    std::shared_ptr<Track> addEmptyTrack(const Track& like);
    void removeTrack(const std::shared_ptr<Track>& track);

    // Segment edits on every track, in movie time (the source's times in its own time scale).
    void insertSegment(const Movie& source, TimeValue sourceStart, TimeValue sourceDuration, TimeValue at);
    // AppendMovieSegment: the stretch of `source` (in seconds) added at the end.
    void appendSegment(const Movie& source, double startSeconds, double durationSeconds);
    void deleteSegment(TimeValue start, TimeValue duration);
    void insertEmptySegment(TimeValue at, TimeValue duration);
    // ScaleMovieSegment: [start, start + oldDuration) lasts newDuration afterwards, on every track.
    bool scaleSegment(TimeValue start, TimeValue oldDuration, TimeValue newDuration);

    // The player's editing: selection, movie scrap and one level of undo (Undo twice redoes).
    TimeRange selection() const { return selection_; }
    void setSelection(TimeRange range) { selection_ = range; }
    void cut();
    void copy() const;
    void paste();
    void clear();
    void trim();
    void undo();
    bool canUndo() const { return undo_ != nullptr; }
    // Remembers the present edits as the state Undo goes back to (the editing calls above do it).
    void saveUndoState();

    // Ends the recordings of its tracks: the pictures still queued are written, and after a write
    // failure each track ends with the last picture that reached the file.
    void finishRecordings();
    // Writes the movie into its own file: the header of a recording, or the edits of an opened
    // movie (through a temporary file renamed over the old one), which afterwards reads the new
    // file while its undo state still reads the old one. Throws MovieError; the old file is left
    // intact on failure. A recording whose file or folder went away while it ran fails, naming
    // the file; one whose file was moved (its folder renamed) is saved where it is now, and
    // path() says where. When a recording's sound no longer fits on its disk, the pictures are
    // kept alone and `leftOut` (when given) says what was left out and why; else it is not set.
    void commitChanges(std::string* leftOut = nullptr);
    bool commitChanges(std::string& error, std::string* leftOut = nullptr) noexcept;
    // Writes a self-contained QuickTime file, through a temporary file in the destination's folder.
    // Written over the movie's own file, the movie then reads it as after commitChanges().
    void flatten(const std::filesystem::path& destination, const FlattenOptions& options = {});
    bool flatten(const std::filesystem::path& destination, const FlattenOptions& options,
                 std::string& error) noexcept;

    // The picture shown at movie time t (the first video track), in BGRA; nullopt when no picture
    // is shown there. Sequential times decode sequentially.
    std::optional<Frame> frameAt(TimeValue t);

    // Internal: the file a created movie records into.
    std::shared_ptr<DataFile> recordingFile() const { return recordingFile_; }
    std::int64_t recordingDataStart() const { return recordingDataStart_; }

private:
    struct EditState;
    std::shared_ptr<Track> makeTrack(FourCC type);
    std::shared_ptr<Track> matchingTrack(const Track& like, int ordinal);
    std::unique_ptr<EditState> captureState() const;
    void restoreState(const EditState& state);
    // After a save of an opened movie: the edits read their samples from the file just written,
    // while the undo state keeps those of the replaced file.
    void readSamplesFromSavedFile() noexcept;
    // Follows the recording's file to where it is now (path_ becomes that place); throws
    // MovieError naming the file when it was deleted.
    void followRecordingFile();

    std::int32_t handle_ = 0;
    std::filesystem::path path_;
    std::int64_t timeScale_;
    std::optional<MovieBox> box_;
    TimeValue currentTime_ = 0;
    std::vector<std::shared_ptr<Track>> tracks_;
    TimeRange selection_;
    std::unique_ptr<EditState> undo_;
    std::shared_ptr<DataFile> recordingFile_;
    std::int64_t recordingDataStart_ = 0;
    std::unique_ptr<FrameReader> frames_;
    std::string unreadPart_;

    friend class MovieOpener;
};

} // namespace tillowen::movie
