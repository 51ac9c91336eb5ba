#pragma once
// The movie window: one open movie in a player with its controller bar. The user plays it, edits
// it in place (undo, cut, copy, paste, clear, trim, select all), saves the edits into its file,
// saves a self-contained copy, deletes a movie just recorded, and views it at half, normal or
// double size. Made only by app::OpenMovie, which fills in the fields below before showing it.
// Edits stay in memory until Save; closing drops them without a question.
//
// Threads: the event loop's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/WindowClass.h"
#include "platform/QuickTime.h"
#include "platform/framework/MoviePlayer.h"

class MyQTMovieExporterMBS;

class MovieW : public WindowClass {
public:
    std::shared_ptr<platform::MoviePlayer> MoviePlayer1;

    // The movie has been edited since it was opened or last saved.
    bool changed = false;
    platform::FolderItemPtr FileLoc;
    // The natural size, the height with the 16 pixels of the controller bar: the Normal view.
    int NewWidth = 0;
    int NewHeight = 0;
    // The movie was just recorded: only then is Delete offered.
    bool isCaptured = false;
    platform::EditableMoviePtr tmovie;

    bool Playing() const { return isPlaying; }

    void MoviePlayer1_Stop();
    void MoviePlayer1_Play();
    void AddMenuHandlers() override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_EnableMenuItems() override;
    void Event_Open() override;
    void Event_Close() override;

    bool _FileClose_Action();
    bool _EditUndo_Action();
    bool _EditCut_Action();
    bool _EditCopy_Action();
    bool _EditClear_Action();
    bool _EditSelectAll_Action();
    bool _EditPaste_Action();
    bool _FileSaveAs_Action();
    bool _FileSave_Action();
    bool _FileDelete_Action();
    bool _WindowMinimize_Action();
    bool _ViewHalf_Action();
    bool _ViewDouble_Action();
    bool _ViewNormal_Action();
    bool _EditTrim_Action();
    // File > Export...: the edited movie rendered again at the capture rate with the capture
    // compressor, its sound copied, through the exporter's dialogs; a failure is shown with its
    // reason. Always handled. The window stays alive until the export ends, also when it is
    // closed meanwhile (the export handles events while it works).
    bool _FileExport_Action();
    // The export itself: `flags` go to the exporter's ConvertMovieToFile (2 shows its dialogs;
    // without, it writes beside the movie file, under its name without the extension), and
    // `configure` sees the exporter before it converts. True when a file was written; otherwise
    // `reason` (when given) says why, and stays empty when the user cancelled.
    bool ExportRendered(const std::string& compression, double fps, int flags,
                        const std::function<void(MyQTMovieExporterMBS&)>& configure = {},
                        std::string* reason = nullptr);
    // Retimes the selection by the percentage asked in the speed dialog (MovieWSpeedFullScreen.cpp).
    bool _EditChangeSpeed_Action();
    // Plays the movie over the whole first screen until a key, a click or its end
    // (MovieWSpeedFullScreen.cpp).
    bool _ViewFullScreen_Action();

    // Marks the movie changed.
    void DoChange();
    // Sets the window's width, then its height, never below the design's minimum of 64 x 64: a
    // movie without pictures (0 x 16 with its controller bar) still gets a window to play it in.
    void SizeTo(int width, int height);
    static constexpr int kMinimumSize = 64;

    // The name Save As offers: the title up to its first dot, then " copy.mov".
    static std::string SaveAsName(const std::string& title);
    // Whether Save may write the movie back into this file: a QuickTime file by its Mac type, or,
    // when it has no Mac type, by its ".mov" extension or its contents (the file Save As wrote
    // under a name of the user's, also once a Save has replaced it).
    static bool CanSaveInto(const platform::FolderItem& file);

protected:
    void Layout() override;
    void CreateControls() override;

    bool isPlaying = false;

private:
    // After a save replaced `file` on disk, the windows showing it that hold no unsaved edits
    // (edits need the old file's samples) read it anew, so that the old file's space goes back
    // to the disk. `except` (the window that saved) is left as it is.
    void ReadAgainWindowsOf(const platform::FolderItem& file, const MovieW* except = nullptr);
    // The movie read again from FileLoc, at the same time and selection; the old one stays when
    // the file cannot be read.
    void ReadFileAgain();
    bool Export(const std::string& compression, double fps, int flags,
                const std::function<void(MyQTMovieExporterMBS&)>& configure, std::string& reason);
};
