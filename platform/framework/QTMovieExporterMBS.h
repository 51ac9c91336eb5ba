#pragma once
// The movie exporter: converts a movie into a file of a format the user picks (QuickTime movie,
// MPEG-4, AVI, Matroska, WebM, animated GIF, a folder of PNG pictures, WAV sound), reporting its
// progress through events that can abandon it.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/FolderItem.h"

namespace platform {

class EditableMovie;

// One format the exporter writes: its name in the dialog, the container and the file extension.
struct MovieExportFormat {
    std::string Name;
    std::string Container;
    std::string Extension; // with its dot; empty for the picture sequence, which is a folder
};

// Threads: the event loop's thread; the events are raised on it, inside ConvertMovieToFile.
class QTMovieExporterMBS {
public:
    // ConvertMovieToFile flag: show the format dialog and a save dialog first.
    static constexpr int kShowUserSettingsDialog = 2;

    QTMovieExporterMBS();
    virtual ~QTMovieExporterMBS();
    QTMovieExporterMBS(const QTMovieExporterMBS&) = delete;
    QTMovieExporterMBS& operator=(const QTMovieExporterMBS&) = delete;

    static const std::vector<MovieExportFormat>& Formats();

    // Non-zero: raise the progress events during a conversion.
    int Progress = 0;
    // The file the movie being exported comes from: never written over. A save dialog that
    // chooses it says why and asks again; a destination given as it fails.
    FolderItemPtr SourceFile;
    // The chosen format and its options as opaque text, to keep between exports; text that
    // names no known format selects the first one.
    std::string Settings() const;
    void SetSettings(const std::string& settings);
    const MovieExportFormat& Format() const;

    // Asks the user for the format; false when the dialog was cancelled.
    bool DoUserDialog();

    // Writes the movie into `file` in the chosen format, through a temporary file in the same
    // folder renamed at the end. With kShowUserSettingsDialog the user first picks the format and
    // then the file (`file` suggests its folder and name, the format's extension is added). The
    // name chosen ends in the format's extension: one of another kind of file is replaced by it,
    // and any other name gets it added, before the dialog asks about replacing the file so named;
    // the picture sequence's folder takes no extension. False when a dialog was cancelled or a
    // progress event asked to stop (LastError empty), or writing failed (LastError says why); the
    // destination is then left as it was.
    bool ConvertMovieToFile(const EditableMovie& movie, const FolderItemPtr& file,
                            const std::string& fileType, const std::string& creator, int flags);
    const std::string& LastError() const { return lastError_; }
    // Where the last successful conversion wrote.
    FolderItemPtr LastFile() const { return lastFile_; }

    // Progress events (when Progress is non-zero): open when writing starts, the fraction written
    // (0 to 1; return true to abandon), close when writing ended either way.
    std::function<void()> ProgressOpen;
    std::function<bool(double)> ProgressUpdatePercent;
    std::function<void()> ProgressClose;

private:
    std::size_t format_ = 0;
    std::string lastError_;
    FolderItemPtr lastFile_;
};

} // namespace platform
