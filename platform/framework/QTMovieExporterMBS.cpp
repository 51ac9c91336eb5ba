#include "platform/framework/QTMovieExporterMBS.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include <filesystem>
#include <set>

#include "movie/Movie.h"
#include "movie/MovieError.h"
#include "movie/PictureSequence.h"
#include "platform/framework/QuickTime.h"
#include "platform/framework/SaveFileDialog_p.h"
#include "platform/framework/Services.h"

namespace platform {

namespace {

constexpr const char* kSettingsKey = "format=";

bool SameFile(const std::filesystem::path& a, const FolderItemPtr& b) {
    std::error_code ec;
    return b && std::filesystem::equivalent(a, b->Path(), ec);
}

// Why an export cannot go to `chosen`; empty when it can.
std::string Refusal(const std::filesystem::path& chosen, const FolderItemPtr& source) {
    if (!SameFile(chosen, source)) {
        return {};
    }
    return "\u201c" + chosen.filename().string() +
           "\u201d is the movie being exported: its export cannot replace it. Choose another name.";
}

std::string Lower(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// Extensions of movie, sound and picture files: a name chosen for an export keeps one only where
// it is the format's own, so that the name never says the file holds what it does not.
bool IsMediaExtension(const std::string& lower) {
    static const std::set<std::string> known = {".3gp", ".aif", ".aiff", ".apng", ".avi", ".flac", ".flv",
                                                ".gif", ".m4a", ".m4v",  ".mka",  ".mkv", ".moov", ".mov",
                                                ".mp3", ".mp4", ".mpeg", ".mpg",  ".ogg", ".ogv",  ".png",
                                                ".qt",  ".ts",  ".wav",  ".webm", ".wmv"};
    return known.count(lower) != 0;
}

// What a name chosen for an export in `format` stands for: the name with the format's extension.
// The extension of another kind of file is replaced, a lone final dot completed, and any other
// name given the extension after it ("take.1" gives "take.1.mp4"). A picture sequence is a folder
// named without an extension ("clip.png" gives the folder "clip").
std::filesystem::path Destination(const MovieExportFormat& format, const std::filesystem::path& chosen) {
    std::string name = chosen.filename().string();
    const std::string extension = chosen.extension().string();
    if (name.empty() || (!format.Extension.empty() && Lower(extension) == Lower(format.Extension))) {
        return chosen;
    }
    if (extension == "." || IsMediaExtension(Lower(extension))) {
        name.erase(name.size() - extension.size());
    }
    return chosen.parent_path() / (name + format.Extension);
}

// The name offered for an export in `format`: `base` with the format's extension, or, where that
// is the movie being exported, a copy's name beside it. A picture sequence's folder is offered
// under a name still free ("Clip 02" where "Clip" holds an earlier export): a folder of that name
// would only be opened by the dialog.
std::string OfferedName(const MovieExportFormat& format, const std::string& base,
                        const FolderItemPtr& source) {
    if (format.Extension.empty()) {
        std::string offered = base;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(offered, ec)); ++n) {
            offered = base + (n < 10 ? " 0" : " ") + std::to_string(n);
        }
        return offered;
    }
    const std::string offered = base + format.Extension;
    return SameFile(offered, source) ? base + " copy" + format.Extension : offered;
}

// Whether a picture sequence may go into the folder `chosen`: a free name; or the folder of an
// earlier picture export, once the user agreed to replace it; never any other folder or file,
// which is refused with the reason.
bool SequencePlaceAccepted(QWidget* parent, const std::filesystem::path& chosen) {
    const auto place = tillowen::movie::PictureSequencePlace::of(chosen);
    using Kind = tillowen::movie::PictureSequencePlace::Kind;
    if (place.kind == Kind::Taken) {
        MsgBox(place.why);
        return false;
    }
    if (place.kind == Kind::Free) {
        return true;
    }
    const QString question = QString::fromStdString("The folder \u201c" + chosen.filename().string() +
                                                    "\u201d holds the pictures of an earlier export. "
                                                    "Do you want to replace them?");
    return QMessageBox::question(parent, QStringLiteral("Export"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The save dialog of an export: the name chosen takes the format's extension before the dialog
// asks whether to replace the file so named; the movie's own file is refused with the reason,
// and the dialog stays open for another name.
class ExportFileDialog : public SaveFileDialog {
public:
    ExportFileDialog(const MovieExportFormat& format, const std::string& suggested, FolderItemPtr source)
        : SaveFileDialog(
              nullptr, QStringLiteral("Export"), QString::fromStdString(suggested), QString(),
              [&format](const std::filesystem::path& chosen) { return Destination(format, chosen); }),
          format_(format), source_(std::move(source)) {
        // The file type only once the name is offered: given before, it leaves the row of an
        // existing file of the offered name selected, and that row would win over a name typed.
        if (!format.Extension.empty()) {
            const QString extension = QString::fromStdString(format.Extension);
            setNameFilter(QString::fromStdString(format.Name) + " (*" + extension + ")");
            setDefaultSuffix(extension.mid(1));
        }
    }

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const std::filesystem::path chosen = Destination(format_, files.constFirst().toStdString());
            const std::string refusal = Refusal(chosen, source_);
            if (!refusal.empty()) {
                MsgBox(refusal);
                return;
            }
            if (format_.Extension.empty() && !OpensAFolder()) {
                // A picture sequence's folder: this dialog would open a folder of that name.
                if (SequencePlaceAccepted(this, chosen)) {
                    confirmed_ = chosen;
                    QDialog::accept();
                }
                return;
            }
        }
        SaveFileDialog::accept();
    }

    // The picture sequence's folder this dialog has already agreed to.
    const std::filesystem::path& Confirmed() const { return confirmed_; }

private:
    const MovieExportFormat& format_;
    FolderItemPtr source_;
    std::filesystem::path confirmed_;
};

// The save dialog for an export in `format`, offering `suggested`. The name chosen takes the
// format's extension (Destination); the dialog asks before replacing the file so named. The
// movie's own file is refused with the reason (also where the desktop's dialog took it), and
// asked again.
FolderItemPtr AskForFile(const MovieExportFormat& format, std::string suggested,
                         const FolderItemPtr& source) {
    while (true) {
        ExportFileDialog dialog(format, suggested, source);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return nullptr;
        }
        const std::filesystem::path selected = dialog.selectedFiles().constFirst().toStdString();
        const std::filesystem::path chosen = Destination(format, selected);
        const std::string refusal = Refusal(chosen, source);
        std::error_code ec;
        if (!refusal.empty()) {
            MsgBox(refusal);
        } else if (!format.Extension.empty()) {
            // The desktop's own dialog asked about the name as typed: a file under the name
            // written is replaced only once the dialog, offering that name, has asked about it.
            if (chosen == selected || !std::filesystem::exists(chosen, ec)) {
                return GetFolderItem(chosen.string());
            }
        } else if (chosen == dialog.Confirmed() || SequencePlaceAccepted(nullptr, chosen)) {
            // (The desktop's own dialog takes a picture sequence's folder without asking this one.)
            return GetFolderItem(chosen.string());
        }
        suggested = chosen.string();
    }
}

} // namespace

QTMovieExporterMBS::QTMovieExporterMBS() = default;
QTMovieExporterMBS::~QTMovieExporterMBS() = default;

const std::vector<MovieExportFormat>& QTMovieExporterMBS::Formats() {
    static const std::vector<MovieExportFormat> formats = {
        {"QuickTime Movie", "mov", ".mov"},
        {"MPEG-4 (H.264, AAC)", "mp4", ".mp4"},
        {"AVI", "avi", ".avi"},
        {"Matroska", "matroska", ".mkv"},
        {"WebM (VP8, Vorbis)", "webm", ".webm"},
        {"Animated GIF", "gif", ".gif"},
        {"PNG Image Sequence", "png", ""},
        {"WAV Sound", "wav", ".wav"},
    };
    return formats;
}

std::string QTMovieExporterMBS::Settings() const {
    return kSettingsKey + Formats()[format_].Container;
}

void QTMovieExporterMBS::SetSettings(const std::string& settings) {
    format_ = 0;
    const std::string prefix = kSettingsKey;
    if (settings.rfind(prefix, 0) != 0) {
        return;
    }
    const std::string container = settings.substr(prefix.size());
    const auto& formats = Formats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].Container == container) {
            format_ = i;
        }
    }
}

const MovieExportFormat& QTMovieExporterMBS::Format() const {
    return Formats()[format_];
}

bool QTMovieExporterMBS::DoUserDialog() {
    QStringList names;
    for (const auto& f : Formats()) {
        names << QString::fromStdString(f.Name);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, QStringLiteral("Export"), QStringLiteral("Format:"),
                                                 names, static_cast<int>(format_), false, &ok);
    if (!ok) {
        return false;
    }
    format_ = static_cast<std::size_t>(std::max<qsizetype>(0, names.indexOf(chosen)));
    return true;
}

bool QTMovieExporterMBS::ConvertMovieToFile(const EditableMovie& movie, const FolderItemPtr& file,
                                            const std::string& /*fileType*/, const std::string& /*creator*/,
                                            int flags) {
    lastError_.clear();
    lastFile_.reset();
    FolderItemPtr destination = file;
    if (flags & kShowUserSettingsDialog) {
        if (!DoUserDialog()) {
            return false;
        }
        const auto& f = Format();
        destination = AskForFile(f, OfferedName(f, file ? file->AbsolutePath() : std::string(), SourceFile),
                                 SourceFile);
        if (!destination) {
            return false;
        }
    }
    if (!destination) {
        lastError_ = "No file to export to";
        return false;
    }
    if (const std::string refusal = Refusal(destination->Path(), SourceFile); !refusal.empty()) {
        lastError_ = refusal;
        return false;
    }
    if (Format().Extension.empty()) {
        // Nothing but an earlier export's pictures is replaced by a picture sequence.
        const auto place = tillowen::movie::PictureSequencePlace::of(destination->Path());
        if (place.kind == tillowen::movie::PictureSequencePlace::Kind::Taken) {
            lastError_ = place.why;
            return false;
        }
    }

    tillowen::movie::FlattenOptions options;
    options.format = Format().Container;
    options.fastStart = options.format == "mov" || options.format == "mp4";
    bool stopped = false;
    if (Progress != 0 && ProgressUpdatePercent) {
        options.progress = [this, &stopped](double fraction) {
            stopped = ProgressUpdatePercent(fraction);
            return stopped;
        };
    }
    if (Progress != 0 && ProgressOpen) {
        ProgressOpen();
    }
    // Flatten writes a temporary file beside the destination and renames it only when complete.
    const bool written = movie.movie().flatten(destination->Path(), options, lastError_);
    if (Progress != 0 && ProgressClose) {
        ProgressClose();
    }
    if (written) {
        lastFile_ = destination;
    } else if (stopped) {
        lastError_.clear(); // the user's choice, not a failure
    } else {
        lastError_ = destination->Name() + ": " + lastError_;
    }
    return written;
}

} // namespace platform
