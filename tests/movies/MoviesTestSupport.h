#pragma once
// Helpers for the movie window tests: movies made with the ffmpeg command line, ffprobe, the
// event loop, answering modal dialogs, and xdotool.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/WaitFor.h"

class MovieW;

namespace moviestest {

// A QuickTime movie made by ffmpeg: a test pattern at 10 frames per second with a 440 Hz tone,
// Motion JPEG and 16-bit PCM.
std::filesystem::path MakeMovie(const std::filesystem::path& file, int width, int height, double seconds = 2);

// What ffprobe reads of a movie: its duration and the number of video frames (-1 when it cannot
// read the file).
struct Probe {
    double duration = -1;
    int frames = -1;
};
Probe ProbeMovie(const std::filesystem::path& file);

using testsupport::Pump;
using testsupport::WaitFor;

// Runs xdotool with the arguments while the event loop goes on; true when it succeeded.
bool Xdo(const std::string& args);

// A small tmpfs mounted over a fresh folder for the life of the object: a disk that fills up, or
// a folder that is read-only even for root. Needs the right to mount (Mounted() says whether it
// worked: skip the test otherwise).
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& folder, int megabytes = 4);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Fills what is left with one file, "filler", leaving about `leave` bytes free.
    void Fill(std::uintmax_t leave = 0);
    // Mounts it again read-only, keeping its files.
    bool MakeReadOnly();
    // The names in the folder.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// What this process's descriptors are open on (the targets in /proc/self/fd, sorted); a file
// deleted while open shows as "<path> (deleted)".
std::vector<std::string> OpenDescriptors();

// Answers the exporter's format dialog with the format of that name while it lives.
class FormatPicker {
public:
    explicit FormatPicker(std::string format);
    ~FormatPicker();
    FormatPicker(const FormatPicker&) = delete;
    FormatPicker& operator=(const FormatPicker&) = delete;

    bool Asked() const { return asked_; }

private:
    std::string format_;
    bool asked_ = false;
    struct Timer;
    std::unique_ptr<Timer> timer_;
};

// A sound-only file made by ffmpeg: a 440 Hz tone of `seconds`, coded as its extension asks
// (.wav, .mp3, or .mov with 16-bit PCM).
std::filesystem::path MakeSound(const std::filesystem::path& file, double seconds = 2);

// The open movie windows, frontmost first.
std::vector<std::shared_ptr<MovieW>> MovieWindows();

// Answers the modal dialogs that open while it lives: message boxes are noted and confirmed
// (Yes where they ask), a file dialog gets `file` typed into its name field, whatever row was
// picked in it before (or is cancelled when it is empty), and the name it offered and the folder
// it opened in are noted. Given several files, the file dialogs get them in turn, the last one
// from then on; a file dialog still open after a message (it refused the file) counts as the next.
class DialogAnswerer {
public:
    // Given as the file: a file dialog is accepted with the name it offers.
    static inline const std::filesystem::path kOffered = "<offered>";

    explicit DialogAnswerer(std::filesystem::path file = {});
    explicit DialogAnswerer(std::vector<std::filesystem::path> files);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }
    // The file names that file dialogs offered, and the folders they opened in.
    const std::vector<std::string>& Offered() const { return offered_; }
    const std::vector<std::filesystem::path>& Folders() const { return folders_; }

private:
    void Look();

    std::vector<std::filesystem::path> files_;
    std::size_t answered_ = 0;
    std::vector<std::string> messages_;
    std::vector<std::string> offered_;
    std::vector<std::filesystem::path> folders_;
    struct Timer;
    std::unique_ptr<Timer> timer_;
};

// A test that opens movie windows: Open() opens a movie as the user would (as the recording just
// made when `captured`), waits until its window shows and returns it (null when none opened);
// every movie window still open is closed after the test.
class MovieWindowsTest : public ::testing::Test {
protected:
    void TearDown() override;
    std::shared_ptr<MovieW> Open(const std::filesystem::path& file, bool captured = false);
};

} // namespace moviestest
