/*
 * Adapts the movie library to the program's movie types. Each wrapper holds a shared pointer to a
 * library movie or track and forwards to it, turning library errors into short reasons through the
 * optional out-parameters or into std::exceptions. Times cross in seconds and are converted with
 * the movie's own time scale, clamped to the movie where the player could otherwise step outside
 * it. Pictures are handed to video tracks as pixel views, scaled first when their size differs
 * from the track's.
 */
#include "platform/framework/QuickTime.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "movie/Compressors.h"
#include "movie/Movie.h"
#include "movie/Track.h"
#include "platform/common/RegularFile.h"
#include "platform/framework/PictureImpl_p.h"

namespace platform {

using tillowen::movie::FourCC;

QTTrack::QTTrack(std::shared_ptr<tillowen::movie::Track> track) : track_(std::move(track)) {}
QTTrack::~QTTrack() = default;
double QTTrack::Duration() const {
    return track_->durationSeconds();
}
std::int32_t QTTrack::Handle() const {
    return track_->handle();
}

std::string QTVideoTrack::CompressionType() const {
    return track_->compressionType().text();
}

void QTVideoTrack::SetCompressionType(const std::string& code) {
    // The current quality is passed back in, so only the compressor changes; SetCompressionQuality
    // likewise keeps the compressor.
    track_->setCompression(FourCC(code), track_->compressionQuality());
}

double QTVideoTrack::CompressionQuality() const {
    return track_->compressionQuality();
}

void QTVideoTrack::SetCompressionQuality(double quality) {
    track_->setCompression(track_->compressionType(), quality);
}

double QTVideoTrack::FrameRate() const {
    return track_->pictureRate();
}

void QTVideoTrack::AppendPicture(const Picture& picture) {
    const QImage& img = picture.impl().image;
    int w = track_->width(), h = track_->height();
    // A picture of the track's size goes in without a copy or a scale; the view's stride is the
    // image's own bytes per line.
    if (img.width() == w && img.height() == h) {
        const tillowen::movie::FrameView view{img.constBits(), w, h, static_cast<int>(img.bytesPerLine())};
        if (picture.impl().pixels) {
            // Lent pixels (a frame from the grabber's pool) are handed over as they are.
            track_->appendPicture(view, picture.impl().pixels);
        } else {
            track_->appendPicture(view);
        }
        return;
    }
    // A frame of another size never reaches the file as such: it is scaled to the track's size.
    QImage scaled = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32);
    track_->appendPicture({scaled.constBits(), w, h, static_cast<int>(scaled.bytesPerLine())});
}

void QTSoundTrack::AppendSoundTrackSegment(const QTSoundTrack& source, double position, double duration) {
    track_->appendSoundTrackSegment(source.track(), position, duration);
}

EditableMovie::EditableMovie(std::shared_ptr<tillowen::movie::Movie> movie) : movie_(std::move(movie)) {}
EditableMovie::~EditableMovie() = default;

namespace {
// Callers that pass no reason pointer get nothing written.
void Keep(std::string* reason, std::string text) {
    if (reason) {
        *reason = std::move(text);
    }
}
} // namespace

EditableMoviePtr EditableMovie::OpenEditableMovie(const FolderItem& file, std::string* reason) {
    std::string error;
    auto m = tillowen::movie::Movie::open(file.Path(), error);
    if (!m) {
        Keep(reason, error);
        return nullptr;
    }
    return std::make_shared<EditableMovie>(m);
}

std::string EditableMovie::UnreadPart() const {
    return movie_->unreadPart();
}

bool EditableMovie::IsQuickTimeFile(const FolderItem& file) {
    // A file that cannot be opened is simply no QuickTime file.
    const common::UniqueFd fd = common::OpenRegularFile(file.Path().c_str(), O_RDONLY, nullptr);
    if (!fd) {
        return false;
    }
    // The first atom: its size, its type and, for a file type box, the major brand.
    char head[12] = {};
    std::size_t got = 0;
    // Reads up to 12 bytes, retrying when a signal interrupts the read and stopping at end of file
    // or on an error, so a short file leaves `got` below 12.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd.get(), head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Fewer than 8 bytes hold no atom size and type.
    if (got < 8) {
        return false;
    }
    const std::string type(head + 4, 4);
    if (type == "ftyp") {
        // A file type box needs its brand too: a 10-byte file starting with an ftyp box is refused
        // because its brand was never read.
        return got == sizeof head && std::string(head + 8, 4) == "qt  ";
    }
    // Atoms that open QuickTime files made before the file type box.
    for (const char* opening : {"moov", "mdat", "wide", "free", "skip", "pnot"}) {
        if (type == opening) {
            return true;
        }
    }
    return false;
}

EditableMoviePtr EditableMovie::CreateMovie(const FolderItem& file, std::string* reason) {
    try {
        // The library reports a failure to create by throwing; its text becomes the reason.
        return std::make_shared<EditableMovie>(tillowen::movie::Movie::create(file.Path()));
    } catch (const std::exception& e) {
        Keep(reason, e.what());
        return nullptr;
    }
}

QTVideoTrackPtr EditableMovie::NewVideoTrack(int width, int height, double fps) {
    auto t = movie_->newVideoTrack(width, height, fps);
    // A null library track yields a null wrapper rather than one that would dereference it.
    return t ? std::make_shared<QTVideoTrack>(t) : nullptr;
}

QTSoundTrackPtr EditableMovie::NewSoundTrack() {
    auto t = movie_->newSoundTrack();
    return t ? std::make_shared<QTSoundTrack>(t) : nullptr;
}

QTVideoTrackPtr EditableMovie::VideoTrack(int index) const {
    auto t = movie_->videoTrack(index);
    return t ? std::make_shared<QTVideoTrack>(t) : nullptr;
}

QTSoundTrackPtr EditableMovie::SoundTrack(int index) const {
    auto t = movie_->soundTrack(index);
    return t ? std::make_shared<QTSoundTrack>(t) : nullptr;
}

int EditableMovie::TrackCount() const {
    return movie_->trackCount();
}
int EditableMovie::TimeScale() const {
    return static_cast<int>(movie_->timeScale());
}
double EditableMovie::Duration() const {
    return movie_->durationSeconds();
}
int EditableMovie::BaseMovieWidth() const {
    return movie_->baseWidth();
}
int EditableMovie::BaseMovieHeight() const {
    return movie_->baseHeight();
}
std::int32_t EditableMovie::Handle() const {
    return movie_->handle();
}

bool EditableMovie::CommitChanges(std::string* reason, std::string* leftOut) {
    std::string error;
    if (movie_->commitChanges(error, leftOut)) {
        return true;
    }
    Keep(reason, error);
    return false;
}

FolderItemPtr EditableMovie::File() const {
    return movie_->path().empty() ? nullptr : FolderItem::FromPath(movie_->path());
}

bool EditableMovie::Flatten(const FolderItem& destination, bool fastStart, std::string* reason,
                            const std::string& compressor) {
    std::string error;
    tillowen::movie::FlattenOptions options;
    options.fastStart = fastStart;
    options.compressor = compressor;
    if (movie_->flatten(destination.Path(), options, error)) {
        return true;
    }
    Keep(reason, error);
    return false;
}

void EditableMovie::AppendMovieSegment(const EditableMovie& source, double start, double duration) {
    movie_->appendSegment(source.movie(), start, duration);
}

namespace {
// Clamps into [0, limit], an upper limit below zero counting as 0: with a limit of 6000, 7000
// becomes 6000 and -10 becomes 0.
tillowen::movie::TimeValue Clamped(tillowen::movie::TimeValue t, tillowen::movie::TimeValue limit) {
    return std::clamp<tillowen::movie::TimeValue>(t, 0, std::max<tillowen::movie::TimeValue>(limit, 0));
}
} // namespace

double EditableMovie::SelStart() const {
    return movie_->timeToSeconds(movie_->selection().start);
}

void EditableMovie::SetSelStart(double seconds) {
    auto sel = movie_->selection();
    sel.start = Clamped(movie_->secondsToTime(seconds), movie_->duration());
    // The length is cut so the selection still ends inside the movie: with duration 600, start 0
    // and length 500, moving the start to 300 cuts the length to 300.
    sel.length = std::min(sel.length, movie_->duration() - sel.start);
    movie_->setSelection(sel);
}

double EditableMovie::SelLength() const {
    return movie_->timeToSeconds(movie_->selection().length);
}

void EditableMovie::SetSelLength(double seconds) {
    auto sel = movie_->selection();
    // The length may only reach the end of the movie: starting at 400 of 600, asking for 1000
    // gives 200.
    sel.length = Clamped(movie_->secondsToTime(seconds), movie_->duration() - sel.start);
    movie_->setSelection(sel);
}

double EditableMovie::Position() const {
    return movie_->timeToSeconds(movie_->currentTime());
}

void EditableMovie::SetPosition(double seconds) {
    movie_->setCurrentTime(Clamped(movie_->secondsToTime(seconds), movie_->duration()));
}

void EditableMovie::Cut() {
    movie_->cut();
}
void EditableMovie::Copy() const {
    movie_->copy();
}
void EditableMovie::Paste() {
    movie_->paste();
}
void EditableMovie::Clear() {
    movie_->clear();
}
void EditableMovie::Trim() {
    movie_->trim();
}
void EditableMovie::Undo() {
    movie_->undo();
}
bool EditableMovie::CanUndo() const {
    return movie_->canUndo();
}

bool EditableMovie::ScaleMovieSegment(double start, double oldDuration, double newDuration) {
    // Saved before the scaling, so Undo goes back to the movie as it was before this call.
    movie_->saveUndoState();
    return movie_->scaleSegment(movie_->secondsToTime(start), movie_->secondsToTime(oldDuration),
                                movie_->secondsToTime(newDuration));
}

PicturePtr EditableMovie::FrameAt(double seconds) {
    auto frame = movie_->frameAt(movie_->secondsToTime(seconds));
    if (!frame) {
        return nullptr;
    }
    // The image only views the frame's pixels, which end with `frame` at the return.
    QImage view(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32);
    return PictureFromImage(view); // copies the pixels
}

QTComponentInformationMBS::QTComponentInformationMBS() {
    // The compressors are listed once, when the object is made; ones installed later are not seen.
    for (const auto& c : tillowen::movie::Compressors::available()) {
        list_.emplace_back(c.code.text(), c.name);
    }
}

bool QTComponentInformationMBS::NextComponentOfType(const std::string& type) {
    if (type != "imco") {
        return false;
    }
    // The index starts at -1, so with three compressors the first three calls move to 0, 1 and 2
    // and return true, and the fourth returns false with the index left at 2.
    if (index_ + 1 >= static_cast<int>(list_.size())) {
        return false;
    }
    ++index_;
    return true;
}

std::string QTComponentInformationMBS::SubType() const {
    // Before the first successful NextComponentOfType, SubType and Name are empty.
    return index_ >= 0 ? list_[static_cast<std::size_t>(index_)].first : std::string();
}

std::string QTComponentInformationMBS::Name() const {
    return index_ >= 0 ? list_[static_cast<std::size_t>(index_)].second : std::string();
}

} // namespace platform
