#include "platform/framework/QTMovieExporterMBS.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStringList>

#include <filesystem>

#include "movie/Movie.h"
#include "movie/MovieError.h"
#include "platform/framework/QuickTime.h"
#include "platform/framework/Services.h"

namespace platform {

namespace {

constexpr const char* kSettingsKey = "format=";

// The save dialog for an export in `format`, offering `suggested`. A name typed without an
// extension gets the format's; the dialog asks before replacing the file so named.
FolderItemPtr AskForFile(const MovieExportFormat& format, const std::string& suggested) {
    QFileDialog dialog(nullptr, QStringLiteral("Export"), QString::fromStdString(suggested));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!format.Extension.empty()) {
        const QString extension = QString::fromStdString(format.Extension);
        dialog.setNameFilter(QString::fromStdString(format.Name) + " (*" + extension + ")");
        dialog.setDefaultSuffix(extension.mid(1));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return nullptr;
    }
    std::filesystem::path chosen = dialog.selectedFiles().constFirst().toStdString();
    // A dialog of the desktop's may leave the name as typed: the extension is added here then,
    // unless that would replace a file nobody was asked about.
    if (!format.Extension.empty() && !chosen.filename().has_extension()) {
        std::filesystem::path extended = chosen;
        extended += format.Extension;
        std::error_code ec;
        if (!std::filesystem::exists(extended, ec)) {
            chosen = extended;
        }
    }
    return GetFolderItem(chosen.string());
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
        const std::string suggested = file ? file->AbsolutePath() + f.Extension : f.Extension;
        destination = AskForFile(f, suggested);
        if (!destination) {
            return false;
        }
    }
    if (!destination) {
        lastError_ = "No file to export to";
        return false;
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
