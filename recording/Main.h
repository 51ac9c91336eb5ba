#pragma once
// The main window: the control panel of the program and the home of its recording engine. It
// holds the settings of the next recording and the state of the one under way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WindowClass.h"
#include "app/rEditField.h"
#include "platform/PluginKit.h"
#include "platform/QuickTime.h"

class Main : public WindowClass {
public:
    // The main window; made by its first use, at start-up.
    static std::shared_ptr<Main> Instance();

    // Controls.
    std::shared_ptr<platform::PushButton> PushButton1, PushButton2, PushButton3, PushButton4, PushButton5,
        PushButton6, PushButton7;
    std::shared_ptr<rEditField> EditField2, EditField3;
    std::shared_ptr<platform::StaticText> StaticText2, StaticText3, StaticText4, StaticText5, StaticText6;
    std::shared_ptr<platform::Separator> Separator1, Separator2, Separator3, Separator4, Separator6,
        Separator7;
    std::shared_ptr<platform::CheckBox> CheckBox1, CheckBox4, CheckBox5;
    std::shared_ptr<platform::BevelButton> BevelButton1;
    std::shared_ptr<platform::PopupMenu> PopupMenu1;
    std::shared_ptr<platform::DisclosureTriangle> DisclosureTriangle1;
    std::shared_ptr<platform::Timer> RecordTimer, Timer2, Timer3;

    // Settings of the next recording and state of the running one.
    platform::PicturePtr MousePic;
    bool StopRecording = false;
    platform::QTVideoTrackPtr theVideoTrack;
    platform::EditableMoviePtr m;
    std::shared_ptr<platform::QTGrabberMBS> audioGrabber;
    platform::FolderItemPtr f;
    bool start = false;
    int x = 0, y = 0;
    double FPS = 30.0;
    int posX = 0, posY = 0;
    bool lastKeyDown = false;
    std::int64_t lticks2 = 0;
    bool ShowDate = false;
    int cameraType = 0;
    bool lastKeyDown2 = false;
    int fkeyPressed = 0;
    int MW = 0, MH = 0;
    platform::FolderItemPtr audioTemp;
    bool AudioOn = false;
    platform::PicturePtr p2;
    std::string Compression;
    bool CursorVis = false;
    platform::MemoryBlockPtr psn;
    std::vector<std::int64_t> frameTime;
    std::int64_t captureStart = 0;
    int Quality = 75;
    std::vector<std::string> compressionTypes;
    std::vector<std::string> compressionNames;
    std::int64_t lticks = 0;
    int FitWidth = 640, FitHeight = 480;
    bool isFitDimensions = true;
    int w2 = 0, h2 = 0;
    bool isRecording = false;
    // The grab rectangle's corner: where the camera stood when the previous frame was made.
    int lx2 = 0, ly2 = 0;
    // Full-screen capture is on (set by the function-key actions).
    bool captureFullScreen = false;
    // The pointer picture and its offset when the recording started, part of the snapshot the
    // function keys' undo and the stop restore (MainCursor.cpp).
    struct PointerSnapshot {
        platform::PicturePtr picture;
        double offsetX = 0, offsetY = 0;
    } pointerAtStart;
    void TakePointerSnapshot();

    // Window events and menu handlers.
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void AddMenuHandlers() override;
    bool _WindowMinimize_Action();

    // The road of a recording (Main.cpp, MainRecording.cpp).
    void PushButton1_Action();
    void Timer2_Action();
    void RecordTimer_Action();
    void Timer3_Action();
    void StartRecord();
    void DoRecord();
    void StopRecord();
    // The display has gone and the process is ending: what the running recording holds is
    // committed as the stop does, without showing anything or touching the display.
    void SaveRecordingWithoutDisplay();
    void NextFrame();
    // The start/stop combination and the function keys (MainKeys.cpp). KeyCapture: whether the
    // combination is held now, or in `held`. CombinationPressed: whether it was pressed since the
    // last poll of `poller`'s run, however late this poll comes.
    bool KeyCapture();
    bool KeyCapture(const platform::Keyboard::Modifiers& held);
    bool CombinationPressed(const platform::Timer& poller);
    void DoFunctionKey();
    void DoFuncKey(int key);
    // Sound (MainSound.cpp).
    void CheckAudio();
    void SetCaptureSettings();
    // The region window of a recording start has come up: the sound input opens now, when "Record
    // Audio" is on, so that its sound already flows when the recording starts.
    void OpenSound();
    // That start was cancelled or could not start: the input opened for it closes.
    void CloseSound();
    // The recording's sound input: the one OpenSound opened, else opened now.
    void StartAudio();
    void StopAudio();
    void MergeAudio();        // the sound merge of the stop, after the frames are retimed
    void SetUpSoundGrabber(); // the opening's sound grabber
    bool SoundGrabberReady(); // makes the sound grabber if none is made and a server answers now

    // Control handlers.
    void PushButton2_Action(); // "Set Region..." (MainRegion.cpp)
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton6_Action();
    void PushButton7_Action();  // "Options..." (MainSound.cpp)
    void CheckBox4_Action();    // (MainSound.cpp)
    void BevelButton1_Action(); // the sound "Settings..." (MainSound.cpp)
    void EditField2_Open();
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void DisclosureTriangle1_Action();
    void PushButton5_Action();
    void CheckBox4_Open() {}
    void BevelButton1_Open() {}

protected:
    void Layout() override;
    void CreateControls() override;

private:
    void MakeFrame();  // one frame of the capture loop
    void Retime();     // each frame ends at its capture time
    void FinishStop(); // commit, pointer picture, controls back to "Record"
    // After the commit: the movie of a recording that holds nothing (stopped before its first
    // frame, or with no size or rate to make one) is removed, so no empty movie stays behind.
    struct EmptyMovie {
        bool empty = false;   // the movie held nothing
        bool removed = false; // and its file is gone
        std::string path;     // where the file is (or was)
        std::string why;      // why it could not be removed
    };
    EmptyMovie DropEmptyMovie();
    // A start that could not make its movie: everything back as before the start, and why.
    void StartFailed(const std::string& reason);
    // The compressor to record with: the chosen one when it is offered here, else the first.
    std::string OfferedCompressor();
    // The sound grabber of a recording, made when none is, without asking the server here.
    platform::QTGrabberMBS& RecordingGrabber();
    // Opens the grabber's input into a new scratch movie. Throws when the scratch movie cannot be made.
    void OpenAudioInput();

    // Why the running recording stopped by itself (a full disk), told once the movie is saved.
    std::string stopReason_;
    // What went wrong with the recording's sound (input, scratch movie, merge), told with it.
    std::vector<std::string> soundFailures_;
    // The failure to tell the user when the completion timer opens the movie.
    std::string completionMessage_;
    // Holds the first frame back until the screen under the region window has repainted.
    platform::ScreenSettle screenSettle_;
    // The last stop's commit kept the movie.
    bool recordingSaved_ = true;
    // OpenSound has opened the input for the start under way.
    bool soundOpen_ = false;
    // "Record Audio" as OpenSound read it for the start under way.
    std::optional<bool> soundChoice_;
};
