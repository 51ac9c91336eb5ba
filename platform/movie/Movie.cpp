#include "Movie.h"

#include "Media.h"
#include "MovieError.h"
#include "MovieRegistry.h"
#include "MovieScrap.h"
#include "PictureSequence.h"
#include "internal/DataFile.h"
#include "internal/FrameReader.h"
#include "internal/LibraryInit.h"
#include "internal/MovieOpener.h"
#include "internal/MovieWriter.h"
#include "internal/TimeArithmetic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tillowen::movie {

struct Movie::EditState {
    std::vector<std::shared_ptr<Track>> tracks;
    std::vector<EditList> edits;
    std::vector<std::vector<std::shared_ptr<Media>>> medias;
    TimeRange selection;
};

namespace {

// The process's file mode mask, read without setting it (setting it to read it would race other
// threads creating files); nothing when the system does not say.
std::optional<mode_t> fileModeMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// A picture sequence's folder `written` put in the place of `destination`, which is free or holds
// the pictures of an earlier export; those go once the new ones are in place. Any other folder
// there is left untouched.
void replacePictures(const std::filesystem::path& written, const std::filesystem::path& destination) {
    const PictureSequencePlace place = PictureSequencePlace::of(destination);
    if (place.kind == PictureSequencePlace::Kind::Taken) {
        throw MovieError(place.why);
    }
    std::error_code ec;
    if (place.kind == PictureSequencePlace::Kind::Free) {
        std::filesystem::rename(written, destination, ec);
        if (ec) {
            throw MovieError::aboutFile("Cannot replace", destination, ec.message());
        }
        return;
    }
    // The earlier pictures step aside into an empty folder of their own, then the new ones take
    // their place; should that fail, the earlier ones come back.
    std::string pattern =
        (destination.parent_path() / ("." + destination.filename().string() + ".old.XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw MovieError::aboutFile("Cannot replace", destination, ff::errorText(AVERROR(errno)));
    }
    const std::filesystem::path aside = pattern;
    std::filesystem::rename(destination, aside, ec);
    if (!ec) {
        std::filesystem::rename(written, destination, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::rename(aside, destination, ignored);
        }
    }
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(aside, ignored);
        throw MovieError::aboutFile("Cannot replace", destination, ec.message());
    }
    std::filesystem::remove_all(aside, ec);
}

// Writes through a temporary file in the destination's folder and renames it over the target, so
// the target is either the old file or the complete new one.
void writeReplacing(const Movie& movie, const std::filesystem::path& destination,
                    const FlattenOptions& options) {
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw MovieError::aboutFile("Cannot save in", folder, ff::errorText(AVERROR(errno)));
    }
    ::close(fd);
    const std::filesystem::path temp = pattern;
    try {
        MovieWriter(movie).write(temp, options, destination.filename().string());
        // A new file gets the usual permissions (the temporary one is private), a replaced one
        // keeps its own.
        std::error_code ec;
        const auto old = std::filesystem::status(destination, ec);
        if (!ec && std::filesystem::exists(old)) {
            std::filesystem::permissions(temp, old.permissions(), ec);
        } else if (const auto mask = fileModeMask()) {
            // A picture sequence is a folder, which needs its search bits. Where the mask cannot
            // be read, the file stays private.
            ::chmod(temp.c_str(), (std::filesystem::is_directory(temp, ec) ? 0777 : 0666) & ~*mask);
        }
        if (options.format == "png") {
            replacePictures(temp, destination);
            return;
        }
        std::filesystem::rename(temp, destination, ec);
        if (ec) {
            throw MovieError::aboutFile("Cannot replace", destination, ec.message());
        }
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(temp, ignored);
        throw;
    }
}

// Room kept after a recording's data for its movie header: the fixed part, and what each sample
// adds to its table at most (size, duration, chunk, position, sync and display offset entries).
constexpr std::int64_t kHeaderRoom = 64 * 1024;
constexpr std::int64_t kHeaderRoomPerSample = 48;

// The longest a picture may last, in time-scale units (sample durations are 32-bit).
constexpr double kLongestFrame = 2147483647.0;
// Pictures a second at one a tick of the 1/60 s clock that times recordings.
constexpr double kTickRate = 60;

// A time scale in which 1/fps seconds is a whole number of units and one tick (1/60 s) too; for a
// rate that is no small fraction (tiny, huge), 600 and the nearest whole number of units.
std::int64_t timeScaleFor(double fps, std::int64_t& frameDuration) {
    if (fps >= 0.001 && fps <= 100000) {
        // fps as a fraction num/den with a small denominator (29.97 is 30000/1001).
        for (std::int64_t d : {1, 2, 4, 5, 8, 10, 100, 1001, 1000}) {
            const double n = fps * static_cast<double>(d);
            if (n >= 1 && std::fabs(n - std::round(n)) < 1e-6 * n) {
                std::int64_t num = std::llround(n);
                std::int64_t den = d;
                const std::int64_t g = std::gcd(num, den);
                num /= g;
                den /= g;
                const std::int64_t scale = (600 * den) % num == 0 ? 600 : std::lcm<std::int64_t>(num, 60);
                if (scale <= 0x7fffffff) {
                    frameDuration = mulDivTruncated(scale, den, num);
                    return scale;
                }
                break;
            }
        }
    }
    frameDuration = std::llround(std::clamp(600.0 / fps, 1.0, kLongestFrame));
    return 600;
}

} // namespace

Movie::Movie(Token, std::int64_t timeScale) : timeScale_(timeScale) {
    initLibrary();
}

Movie::~Movie() {
    for (auto& t : tracks_) {
        try {
            t->finishRecording();
        } catch (const MovieError&) {
            // The movie goes away; its recording errors have no one left to tell.
        }
    }
    MovieRegistry::remove(handle_);
}

std::shared_ptr<Movie> Movie::create(const std::filesystem::path& path) {
    auto movie = std::make_shared<Movie>(Token{}, 600);
    movie->handle_ = MovieRegistry::add(movie);
    movie->path_ = path;
    movie->recordingFile_ = std::make_shared<DataFile>(path, DataFile::Mode::Create);
    try {
        movie->recordingDataStart_ = MovieWriter::writeRecordingHeader(*movie->recordingFile_);
        // Room for the movie header, which grows with the sample table: when the disk fills,
        // appending stops and the header still fits after the pictures written before.
        movie->recordingFile_->keepRoom(kHeaderRoom, kHeaderRoomPerSample);
    } catch (...) {
        // No half-made movie stays behind (but a device or other file given as the path does).
        const bool created = movie->recordingFile_->created();
        movie->recordingFile_.reset();
        if (created) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        throw;
    }
    return movie;
}

std::shared_ptr<Movie> Movie::createInMemory(std::int64_t timeScale) {
    auto movie = std::make_shared<Movie>(Token{}, timeScale > 0 ? timeScale : 600);
    movie->handle_ = MovieRegistry::add(movie);
    return movie;
}

std::shared_ptr<Movie> Movie::open(const std::filesystem::path& path) {
    auto movie = MovieOpener::open(path);
    movie->path_ = path;
    return movie;
}

std::shared_ptr<Movie> Movie::open(const std::filesystem::path& path, std::string& error) noexcept {
    try {
        return open(path);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

void Movie::setTimeScale(std::int64_t timeScale) {
    if (timeScale <= 0 || timeScale == timeScale_) {
        return;
    }
    for (auto& t : tracks_) {
        t->editList().rescale(timeScale_, timeScale);
    }
    currentTime_ = mulDivTruncated(currentTime_, timeScale, timeScale_);
    timeScale_ = timeScale;
}

TimeValue Movie::duration() const {
    TimeValue d = 0;
    for (const auto& t : tracks_) {
        d = std::max(d, t->duration());
    }
    return d;
}

double Movie::durationSeconds() const {
    return timeToSeconds(duration());
}
TimeValue Movie::secondsToTime(double seconds) const {
    return std::llround(seconds * static_cast<double>(timeScale_));
}
double Movie::timeToSeconds(TimeValue t) const {
    return static_cast<double>(t) / static_cast<double>(timeScale_);
}

MovieBox Movie::box() const {
    if (box_) {
        return *box_;
    }
    return MovieBox{0, 0, baseWidth(), baseHeight()};
}

int Movie::baseWidth() const {
    int w = 0;
    for (const auto& t : tracks_) {
        w = std::max(w, t->width());
    }
    return w;
}

int Movie::baseHeight() const {
    int h = 0;
    for (const auto& t : tracks_) {
        h = std::max(h, t->height());
    }
    return h;
}

std::shared_ptr<Track> Movie::track(int index) const {
    return index >= 1 && index <= trackCount() ? tracks_[static_cast<std::size_t>(index - 1)] : nullptr;
}

std::shared_ptr<Track> Movie::videoTrack(int index) const {
    int n = 0;
    for (const auto& t : tracks_) {
        if (t->isVideo() && ++n == index) {
            return t;
        }
    }
    return nullptr;
}

std::shared_ptr<Track> Movie::soundTrack(int index) const {
    int n = 0;
    for (const auto& t : tracks_) {
        if (t->isSound() && ++n == index) {
            return t;
        }
    }
    return nullptr;
}

std::shared_ptr<Track> Movie::makeTrack(FourCC type) {
    auto t = std::make_shared<Track>(weak_from_this(), type);
    t->handle_ = MovieRegistry::add(std::weak_ptr<Track>(t));
    tracks_.push_back(t);
    return t;
}

std::shared_ptr<Track> Movie::newVideoTrack(int width, int height, double fps) {
    if (width <= 0 || height <= 0) {
        throw MovieError("A video track needs a positive size");
    }
    if (!recordingFile_) {
        throw MovieError("Only a movie created in a file can record pictures");
    }
    // A rate of +0 times no picture but still makes a track: it is never given a picture and is
    // kept in the file empty. A rate that names no interval (negative, -0 among them, NaN,
    // infinite) puts no wait between pictures: each lasts one tick of the 1/60 s clock until the
    // caller retimes it.
    if ((fps != 0 || std::signbit(fps)) && !(fps > 0 && std::isfinite(fps))) {
        fps = kTickRate;
    }
    std::int64_t frameDuration = 0;
    if (fps > 0 && std::isfinite(fps)) {
        const std::int64_t scale = timeScaleFor(fps, frameDuration);
        if (duration() == 0) {
            setTimeScale(scale);
        } else {
            frameDuration =
                std::llround(std::clamp(static_cast<double>(timeScale_) / fps, 1.0, kLongestFrame));
        }
        if (static_cast<double>(frameDuration) != std::round(static_cast<double>(timeScale_) / fps)) {
            // Rounded: report the rate the pictures really get, so that time scale / rate is
            // still one picture's duration.
            fps = static_cast<double>(timeScale_) / static_cast<double>(frameDuration);
        }
    }
    auto t = makeTrack(kVideoMedia);
    t->initRecordingVideo(width, height, fps, frameDuration);
    return t;
}

std::shared_ptr<Track> Movie::newSoundTrack(int sampleRate, int channels) {
    auto t = makeTrack(kSoundMedia);
    t->initRecordingSound(sampleRate, channels);
    return t;
}

std::shared_ptr<Track> Movie::addEmptyTrack(const Track& like) {
    auto t = makeTrack(like.mediaType());
    t->copySettingsFrom(like);
    return t;
}

void Movie::removeTrack(const std::shared_ptr<Track>& track) {
    tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), track), tracks_.end());
}

std::shared_ptr<Track> Movie::matchingTrack(const Track& like, int ordinal) {
    int n = 0;
    for (const auto& t : tracks_) {
        if (t->mediaType() == like.mediaType() && ++n == ordinal) {
            return t;
        }
    }
    return addEmptyTrack(like);
}

void Movie::insertSegment(const Movie& source, TimeValue sourceStart, TimeValue sourceDuration,
                          TimeValue at) {
    if (sourceDuration <= 0 || at < 0) {
        return;
    }
    // Take everything from the source first: it may be this movie.
    struct Piece {
        std::shared_ptr<Track> sourceTrack;
        int ordinal;
    };
    std::vector<Piece> pieces;
    std::vector<EditList> lists;
    std::vector<std::vector<std::shared_ptr<Media>>> medias;
    int videos = 0;
    int sounds = 0;
    for (const auto& st : source.tracks_) {
        const int ordinal = st->isVideo() ? ++videos : st->isSound() ? ++sounds : 0;
        EditList list;
        for (const Edit& e : st->editList().extract(sourceStart, sourceDuration)) {
            list.append(e);
        }
        list.rescale(source.timeScale_, timeScale_);
        pieces.push_back({st, ordinal});
        lists.push_back(std::move(list));
        medias.push_back(st->medias());
    }
    const TimeValue inserted = mulDivTruncated(sourceDuration, timeScale_, source.timeScale_);
    std::vector<std::shared_ptr<Track>> touched;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto target = matchingTrack(*pieces[i].sourceTrack, pieces[i].ordinal);
        std::vector<Edit> edits = lists[i].edits();
        for (Edit& e : edits) {
            if (!e.empty()) {
                e.mediaIndex = target->addMedia(medias[i][static_cast<std::size_t>(e.mediaIndex)]);
            }
        }
        // A source track that ends early still takes its whole share of time.
        const TimeValue have = lists[i].duration();
        if (have < inserted) {
            edits.push_back(Edit{inserted - have, 0, 0, -1});
        }
        const bool hasContent =
            std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return !e.empty(); });
        if (hasContent || target->duration() > at) {
            target->editList().insert(at, edits);
        }
        touched.push_back(target);
    }
    for (const auto& t : tracks_) {
        if (std::find(touched.begin(), touched.end(), t) == touched.end() && t->duration() > at) {
            t->editList().insertEmpty(at, inserted);
        }
    }
    // Empty time at a track's end shows nothing; keep the lists tidy.
    for (const auto& t : touched) {
        t->editList().dropTrailingEmpty();
    }
}

void Movie::appendSegment(const Movie& source, double startSeconds, double durationSeconds) {
    insertSegment(source, source.secondsToTime(startSeconds), source.secondsToTime(durationSeconds),
                  duration());
}

void Movie::deleteSegment(TimeValue start, TimeValue duration) {
    for (auto& t : tracks_) {
        t->deleteSegment(start, duration);
    }
}

void Movie::insertEmptySegment(TimeValue at, TimeValue duration) {
    for (auto& t : tracks_) {
        if (t->duration() > at) {
            t->insertEmptySegment(at, duration);
        }
    }
}

bool Movie::scaleSegment(TimeValue start, TimeValue oldDuration, TimeValue newDuration) {
    if (oldDuration <= 0 || newDuration < 0 || start < 0) {
        return false;
    }
    for (auto& t : tracks_) {
        t->scaleSegment(start, oldDuration, newDuration);
    }
    return true;
}

std::unique_ptr<Movie::EditState> Movie::captureState() const {
    auto s = std::make_unique<EditState>();
    s->tracks = tracks_;
    for (const auto& t : tracks_) {
        s->edits.push_back(t->editList());
        s->medias.push_back(t->medias());
    }
    s->selection = selection_;
    return s;
}

void Movie::restoreState(const EditState& state) {
    tracks_ = state.tracks;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        tracks_[i]->editList() = state.edits[i];
        tracks_[i]->setMedias(state.medias[i]);
    }
    selection_ = state.selection;
}

void Movie::saveUndoState() {
    undo_ = captureState();
}

void Movie::undo() {
    if (!undo_) {
        return;
    }
    auto current = captureState();
    restoreState(*undo_);
    undo_ = std::move(current);
}

void Movie::copy() const {
    if (selection_.length <= 0) {
        return;
    }
    auto scrap = createInMemory(timeScale_);
    scrap->insertSegment(*this, selection_.start, selection_.length, 0);
    MovieScrap::set(scrap);
}

void Movie::cut() {
    saveUndoState();
    copy();
    deleteSegment(selection_.start, selection_.length);
    selection_.length = 0;
}

void Movie::clear() {
    saveUndoState();
    deleteSegment(selection_.start, selection_.length);
    selection_.length = 0;
}

void Movie::paste() {
    auto scrap = MovieScrap::get();
    if (!scrap || scrap->duration() <= 0) {
        return;
    }
    saveUndoState();
    deleteSegment(selection_.start, selection_.length);
    insertSegment(*scrap, 0, scrap->duration(), selection_.start);
    selection_.length = mulDivTruncated(scrap->duration(), timeScale_, scrap->timeScale());
}

void Movie::trim() {
    if (selection_.length <= 0) {
        return;
    }
    saveUndoState();
    const TimeValue end = selection_.start + selection_.length;
    deleteSegment(end, duration() - end);
    deleteSegment(0, selection_.start);
    selection_ = TimeRange{0, duration()};
}

void Movie::finishRecordings() {
    for (auto& t : tracks_) {
        try {
            t->finishRecording();
        } catch (const MovieError&) {
            // The appends were told of the failure; the pictures that reached the file stay in
            // the track, and are what gets saved.
        }
    }
}

void Movie::commitChanges(std::string* leftOut) {
    finishRecordings();
    if (path_.empty()) {
        throw MovieError("The movie has no file to save into");
    }
    if (recordingFile_) {
        bool inPlace = false;
        try {
            inPlace = MovieWriter(*this).commitInPlace(*recordingFile_, recordingDataStart_, leftOut);
        } catch (const MovieError&) {
            followRecordingFile();
            throw;
        }
        // Written all the same: a file moved away is still a movie, saved where it is now. One
        // deleted is lost with its last descriptor, and the user must not look for it.
        followRecordingFile();
        if (inPlace) {
            return;
        }
        // Written anew beside it: the room kept for the header in place is not needed.
        recordingFile_->releaseRoom();
        writeReplacing(*this, path_, FlattenOptions{});
        return;
    }
    writeReplacing(*this, path_, FlattenOptions{});
    readSamplesFromSavedFile();
}

void Movie::readSamplesFromSavedFile() noexcept {
    // The edits as they are now go on reading the replaced file through its open descriptor, so
    // nothing is lost whatever happens here; this only lets its space go once undo no longer
    // needs it.
    std::shared_ptr<Movie> saved;
    try {
        saved = MovieOpener::open(path_);
    } catch (const std::exception&) {
        return;
    }
    const auto withContent = [](const std::vector<std::shared_ptr<Track>>& tracks) {
        std::vector<std::shared_ptr<Track>> out;
        std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(out),
                     [](const auto& t) { return (t->isVideo() || t->isSound()) && t->duration() > 0; });
        return out;
    };
    const auto ours = withContent(tracks_);
    const auto theirs = withContent(saved->tracks_);
    if (ours.size() != theirs.size()) {
        return;
    }
    // The saved file holds the tracks with content in the same order and of the same length (give
    // or take the rounding of a time scale); anything else is no file to rely on.
    std::vector<EditList> lists;
    const TimeValue slack = std::max<TimeValue>(1, timeScale_ / 10);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EditList list = theirs[i]->editList();
        list.rescale(saved->timeScale_, timeScale_);
        if (ours[i]->mediaType() != theirs[i]->mediaType() ||
            std::abs(list.duration() - ours[i]->duration()) > slack) {
            return;
        }
        lists.push_back(std::move(list));
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ours[i]->editList() = lists[i];
        ours[i]->setMedias(theirs[i]->medias());
    }
    // A track with nothing left in it keeps only what describes it (written as an empty track).
    for (const auto& t : tracks_) {
        if (std::find(ours.begin(), ours.end(), t) != ours.end() || t->medias().empty()) {
            continue;
        }
        const Media& first = *t->medias().front();
        t->editList() = EditList{};
        t->setMedias(
            {std::make_shared<Media>(first.type(), first.timeScale(), first.codecShared(), nullptr)});
    }
    frames_.reset();
}

void Movie::followRecordingFile() {
    if (const auto now = recordingFile_->whereNow()) {
        path_ = *now;
        return;
    }
    std::error_code ec;
    const std::filesystem::path folder = path_.parent_path();
    const bool folderThere = folder.empty() || std::filesystem::is_directory(folder, ec);
    throw MovieError::aboutFile("Cannot keep", path_,
                                folderThere ? "the file was deleted while it was recorded"
                                            : "its folder was deleted while it was recorded");
}

bool Movie::commitChanges(std::string& error, std::string* leftOut) noexcept {
    try {
        commitChanges(leftOut);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void Movie::flatten(const std::filesystem::path& destination, const FlattenOptions& options) {
    finishRecordings();
    std::error_code ec;
    const bool ownFile =
        !recordingFile_ && !path_.empty() && std::filesystem::equivalent(destination, path_, ec);
    writeReplacing(*this, destination, options);
    if (ownFile) {
        // Written over its own file: as after a save, the edits read the new file, the undo the
        // replaced one.
        readSamplesFromSavedFile();
    }
}

bool Movie::flatten(const std::filesystem::path& destination, const FlattenOptions& options,
                    std::string& error) noexcept {
    try {
        flatten(destination, options);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::optional<Frame> Movie::frameAt(TimeValue t) {
    finishRecordings();
    if (!frames_) {
        frames_ = std::make_unique<FrameReader>();
    }
    auto video = videoTrack(1);
    if (!video) {
        return std::nullopt;
    }
    return frames_->frameAt(*video, t);
}

} // namespace tillowen::movie
