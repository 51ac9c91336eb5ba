// File > Export... of the movie window: the edited movie is rendered again frame by frame at the
// capture rate with the capture compressor, its sound tracks are copied, and the result goes to
// the exporter, whose dialogs pick the format and the file. A capture rate that is no positive
// finite number renders at the movie's own picture rate.
#include <cmath>

#include "app/App.h"
#include "app/FileGlobals.h"
#include "app/QT_API.h"
#include "movies/MovieExtensions.h"
#include "movies/MovieW.h"
#include "movies/MyQTMovieExporterMBS.h"
#include "movies/ProgressWin.h"

using namespace platform;

namespace {

// The exporter's settings of the last export, offered again by the next one while the program runs.
std::string lastExportSettings;

// The temporary movie files of one export, deleted (after their movies are released) on every way
// out.
struct ExportFiles {
    FolderItemPtr sourceFile, renderedFile;
    EditableMoviePtr source, rendered;
    ~ExportFiles() {
        rendered.reset();
        source.reset();
        for (const auto& f : {renderedFile, sourceFile}) {
            if (f) {
                f->Delete();
            }
        }
    }
};

void CopySoundTracks(const EditableMovie& source, const EditableMovie& rendered) {
    const int count = source.TrackCount();
    for (int k = 1; k <= count; ++k) {
        const auto track = GetTrackIndexMBS(source, k);
        if (!track || track->MediaType() != "soun") {
            continue;
        }
        const std::int32_t copy =
            QT_API::AddEmptyTrackToMovie(track->TrackHandle(), rendered.Handle(), 0, "alis");
        QT_API::CopyTrackSettings(track->TrackHandle(), copy);
        QT_API::InsertTrackSegment(track->TrackHandle(), copy, 0,
                                   QT_API::GetTrackDuration(track->TrackHandle()), 0);
        QT_API::setTrackOffset(copy, QT_API::GetTrackOffset(track->TrackHandle()));
    }
}

// The rate a movie's pictures were made at: its video track's, 30 when it has none to tell.
double OwnPictureRate(const EditableMovie& movie) {
    constexpr double kUntold = 30;
    const auto video = movie.VideoTrack(1);
    const double rate = video ? video->FrameRate() : 0;
    return rate > 0 && std::isfinite(rate) ? rate : kUntold;
}

} // namespace

bool MovieW::_FileExport_Action() {
    const auto capture = App().CaptureSettings();
    std::string reason;
    if (!ExportRendered(capture.compression, capture.fps, QTMovieExporterMBS::kShowUserSettingsDialog, {},
                        &reason) &&
        !reason.empty()) {
        MsgBox("Export Failed!\n\n" + reason);
    }
    return true;
}

bool MovieW::ExportRendered(const std::string& compression, double fps, int flags,
                            const std::function<void(MyQTMovieExporterMBS&)>& configure,
                            std::string* reason) {
    // The export handles events while it works: this window may be closed meanwhile, and must
    // outlive its handler.
    const auto keep = shared_from_this();
    std::string why;
    bool written = false;
    try {
        written = Export(compression, fps, flags, configure, why);
    } catch (const std::exception& e) {
        // A sample that can no longer be read (its file cut short or gone meanwhile), a movie
        // call that failed: the export ends with the reason, its temporary files deleted.
        why = e.what();
    }
    if (reason) {
        *reason = why;
    }
    return written;
}

bool MovieW::Export(const std::string& compression, double fps, int flags,
                    const std::function<void(MyQTMovieExporterMBS&)>& configure, std::string& reason) {
    if (!tmovie) {
        reason = "The window has no movie";
        return false;
    }
    if (!(fps > 0) || !std::isfinite(fps)) {
        // A capture rate of -1 or -0 records a frame on every pass: no rate to render at.
        fps = OwnPictureRate(*tmovie);
    }
    auto progress = NewWindow<ProgressWin>();
    progress->SetTitle(Title());
    progress->StaticText1->SetText("Rendering Movie");
    progress->ProgressBar1->SetMaximum(100);
    progress->Show();

    ExportFiles files;
    // The rendering's window and the grabber's pictures go on every way out of the rendering.
    struct EndRendering {
        std::shared_ptr<ProgressWin> window;
        void operator()() {
            if (window) {
                MovieExtensions::InitGetMoviePicture();
                window->Close();
                window.reset();
            }
        }
        ~EndRendering() { (*this)(); }
    } endRendering{progress};

    const auto temporary = [&reason]() {
        auto item = GetTemporaryFolderItem();
        if (!item) {
            reason = "Cannot find a free name in the temporary folder";
        }
        return item;
    };
    files.sourceFile = temporary();
    files.source = files.sourceFile ? EditableMovie::CreateMovie(*files.sourceFile, &reason) : nullptr;
    if (!files.source) {
        return false;
    }
    files.source->AppendMovieSegment(*tmovie, 0, tmovie->Duration());
    EditableMovie& source = *files.source;
    const std::int32_t s = QT_API::GetMovieTimeScale(source.Handle());

    QTPictureMovieTrackMBS track;
    track.CompressionCodec = compression;
    track.Quality = 0x3FF;
    track.TimeScale = s;
    track.FrameDuration = 1.0 / fps;

    files.renderedFile = temporary();
    files.rendered = files.renderedFile ? EditableMovie::CreateMovie(*files.renderedFile, &reason) : nullptr;
    if (!files.rendered) {
        return false;
    }
    EditableMovie& rendered = *files.rendered;
    // An emptied movie leaves nothing in its copy but keeps its size: its one frame is that big.
    int width = source.BaseMovieWidth();
    int height = source.BaseMovieHeight();
    if (width <= 0 || height <= 0) {
        width = tmovie->BaseMovieWidth();
        height = tmovie->BaseMovieHeight();
    }
    // A movie without pictures has no size to render at: only its sound goes on.
    const bool pictures = width > 0 && height > 0;
    // The track gives the still empty movie its time scale s.
    if (pictures && !track.CreateTrack(rendered, width, height)) {
        reason = "Cannot render the movie: " + track.LastError();
        return false;
    }

    const int W = track.Width();
    const int H = track.Height();
    for (EditableMovie* m : {&rendered, &source}) {
        QT_API::SetMovieBox(m->Handle(), 0, 0, W, H);
        SetMovieWidthMBS(*m, W);
        SetMovieHeightMBS(*m, H);
    }

    const double d = QT_API::GetMovieDuration(source.Handle());
    const std::int32_t N = pictures ? ToInteger(d / s * fps) : -1;
    progress->InitTime();
    for (std::int32_t i = 0; i <= N; ++i) {
        if (UserCancelled() || progress->cancelled) {
            track.CloseTrack();
            return false;
        }
        const auto pic = MovieExtensions::GetMoviePicture2(source, ToInteger(i * (s / fps)), false);
        const bool added = pic ? track.AddPicture(*pic) : track.AddPicture(Picture(W, H));
        if (!added) {
            reason = "Cannot render the movie: " + track.LastError();
            return false;
        }
        if (N == 0) {
            continue; // a movie shorter than one frame: one frame, no progress to show
        }
        auto& bar = *progress->ProgressBar1;
        const int v = static_cast<int>(std::floor(static_cast<double>(i) / N * bar.Maximum()));
        if (bar.Value() != v) {
            bar.SetValue(v);
            progress->UpdateTime(static_cast<double>(i) / N);
            if (auto* app = TheApplication()) {
                app->DoEvents(-1);
            }
        }
    }
    MovieExtensions::InitGetMoviePicture();
    const bool closed = !pictures || track.CloseTrack();
    endRendering();
    if (!closed) {
        reason = "Cannot render the movie: " + track.LastError();
        return false;
    }

    CopySoundTracks(source, rendered);

    MyQTMovieExporterMBS exporter("Export", "Exporting Movie");
    exporter.SetSettings(lastExportSettings);
    exporter.SourceFile = FileLoc;
    if (configure) {
        configure(exporter);
    }
    FolderItemPtr destination;
    if (FileLoc && FileLoc->Parent()) {
        destination = FileLoc->Parent()->Child(FileGlobals::GetNameNoExtension(FileLoc->Name()));
    }
    const bool written = exporter.ConvertMovieToFile(rendered, destination, "", "", flags);
    if (written) {
        lastExportSettings = exporter.Settings();
    } else {
        reason = exporter.LastError();
    }
    return written;
}
