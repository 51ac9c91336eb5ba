#include "platform/framework/QTMovieExporterMBS.h"

#include <QInputDialog>
#include <QStringList>

#include "movie/Movie.h"
#include "movie/MovieError.h"
#include "platform/framework/QuickTime.h"
#include "platform/framework/Services.h"

namespace platform {

namespace {

constexpr const char* kSettingsKey = "format=";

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
        destination = GetSaveFolderItem(FileType{f.Name, f.Extension, "", ""}, suggested);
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
    if (Progress != 0 && ProgressUpdatePercent) {
        options.progress = [this](double fraction) { return ProgressUpdatePercent(fraction); };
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
    }
    return written;
}

} // namespace platform
