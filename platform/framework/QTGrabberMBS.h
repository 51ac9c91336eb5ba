#pragma once
// The sound grabber: records the chosen sound input into a scratch movie with a PCM sound track.
// Inputs are the sound server's sources (monitors of outputs included).

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FolderItem.h"

namespace platform {

class QTGrabberMBS {
public:
    // Nil when no sound server can be reached: asks the server, within a second. The constructor
    // asks nothing; a recording with no server then says why it has no sound.
    static std::shared_ptr<QTGrabberMBS> Make();
    QTGrabberMBS();
    ~QTGrabberMBS();
    QTGrabberMBS(const QTGrabberMBS&) = delete;
    QTGrabberMBS& operator=(const QTGrabberMBS&) = delete;

    void InitGrabber();
    void InitSound();

    // The chosen input's name; empty when none is chosen.
    std::string AudioDevice() const;
    // Chooses an input by its server name; one of those the last RefreshAudioDeviceList found is
    // named in messages as the sound settings list shows it.
    void SetAudioDevice(const std::string& name);
    // Asks the sound server for its inputs, within a second, on the calling thread, and keeps them
    // for AudioDeviceList and SetAudioDevice. Returns their names, item 0 (the default input)
    // first; none when the server lists none or does not answer.
    std::vector<std::string> RefreshAudioDeviceList();
    // The names of the inputs the last RefreshAudioDeviceList found, item 0 first; asks nothing.
    std::vector<std::string> AudioDeviceList() const;

    // The settings as opaque text, restored as given.
    std::string AudioSettings() const;
    void SetAudioSettings(const std::string& text);
    // The settings dialog, modal; LastError is 0 after OK and non-zero after Cancel or a failure:
    // kNoInput when the server lists no input, kNoServer when no server answers, and no dialog
    // was shown.
    void AskAudioSettings();
    int LastError() const;
    static constexpr int kNoInput = -1;
    static constexpr int kNoServer = -2;

    // Recording: Stop ends any grabbing and leaves the scratch movie complete on disk. It waits for
    // the sound of the last moments still on its way, as long as the stream's latency says (at most
    // about 3 s, for an input that hands its sound over in large blocks).
    void Stop();
    void CreateEmptyMovie(const FolderItem& file);
    void SetDataOutput(const FolderItem& file, int flags);
    // Opens the input in the background, and returns at once; its sound flows from then on and is
    // thrown away until StartRecord, so that an input opened early is ready then. A chosen input that the
    // server no longer has (a microphone unplugged) is replaced by the server's default input for this
    // recording, and Failures says so; the choice itself stays. An input that cannot be opened
    // leaves the recording without sound, and Failures says why.
    void Prepare();
    // The recording's time zero: the sound captured from this moment until Stop goes into the
    // output, any time the input takes to send its first sound kept as silence. A Stop without it
    // keeps nothing and leaves no scratch movie.
    void StartRecord();
    // What went wrong with the sound of the recording, a sentence each for the user, after Stop: a
    // chosen input that was gone, an input that could not be opened, sent no sound or ended early,
    // a scratch movie that could not be written.
    const std::vector<std::string>& Failures() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
