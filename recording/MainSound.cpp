// The main window's sound: the grabber set up at opening or when a sound server first answers, its input and
// settings, starting and stopping it around a recording, merging its sound into the recorded movie; and the
// "Options...", "Record Audio" and sound "Settings..." handlers.
#include <algorithm>
#include <utility>

#include "app/CaptureModule.h"
#include "app/Quorvane_Module.h"
#include "movie/Movie.h"
#include "recording/Main.h"
#include "recording/MovieSet.h"

using namespace platform;

void Main::SetUpSoundGrabber() {
    audioGrabber = QTGrabberMBS::Make();
    if (audioGrabber) {
        audioGrabber->InitGrabber();
        audioGrabber->InitSound();
    }
    SetCaptureSettings();
}

bool Main::SoundGrabberReady() {
    // A sound server that started after the program is used from the moment it answers.
    if (!audioGrabber) {
        SetUpSoundGrabber();
    }
    return audioGrabber != nullptr;
}

void Main::CheckAudio() {
    if (!audioGrabber || !audioGrabber->AudioDevice().empty()) {
        return;
    }
    const auto devices = audioGrabber->RefreshAudioDeviceList();
    if (!devices.empty()) {
        audioGrabber->SetAudioDevice(devices.front());
    }
}

void Main::SetCaptureSettings() {
    const std::string s = CaptureModule::GetCapSettings();
    if (!s.empty() && audioGrabber) {
        audioGrabber->SetAudioSettings(s);
    }
}

QTGrabberMBS& Main::RecordingGrabber() {
    // No server answered so far. It is not asked here, on the main thread: the recording's own
    // connection finds out in the background, and the recording says why it has no sound when
    // none answers.
    if (!audioGrabber) {
        audioGrabber = std::make_shared<QTGrabberMBS>();
        audioGrabber->InitGrabber();
        audioGrabber->InitSound();
        SetCaptureSettings();
    }
    return *audioGrabber;
}

void Main::OpenAudioInput() {
    audioTemp = Need(Quorvane_Module::ScratchFolder()).Child("audiocache7148.mov");
    auto& grabber = RecordingGrabber();
    grabber.Stop();
    grabber.CreateEmptyMovie(Need(audioTemp));
    grabber.SetDataOutput(*audioTemp, 1);
    grabber.Prepare();
}

void Main::OpenSound() {
    CloseSound();
    // Decided once for the start under way: the input open now is the one it records from.
    soundChoice_ = CheckBox4->Value();
    if (!*soundChoice_) {
        return;
    }
    try {
        OpenAudioInput();
        soundOpen_ = true;
    } catch (const std::exception&) {
        // The start opens it once more, and says why when it cannot.
    }
}

void Main::CloseSound() {
    soundChoice_.reset();
    if (std::exchange(soundOpen_, false) && audioGrabber) {
        audioGrabber->Stop(); // never started: it keeps nothing and leaves no scratch file
    }
}

void Main::StartAudio() {
    if (!AudioOn) {
        return;
    }
    if (std::exchange(soundOpen_, false)) {
        return; // opened with the region window, and flowing since
    }
    OpenAudioInput();
}

void Main::StopAudio() {
    if (AudioOn) {
        auto& grabber = Need(audioGrabber);
        grabber.Stop();
        const auto& failures = grabber.Failures();
        soundFailures_.insert(soundFailures_.end(), failures.begin(), failures.end());
    }
}

void Main::MergeAudio() {
    if (!AudioOn || !audioTemp || !audioTemp->Exists()) {
        return;
    }
    std::string reason;
    auto am = EditableMovie::OpenEditableMovie(*audioTemp, &reason);
    if (!am) {
        // Left in the scratch folder, which goes at the next start; the movie keeps its pictures.
        soundFailures_.push_back("The recorded sound could not be read: " + reason);
        return;
    }
    auto source = am->SoundTrack(1);
    auto& movie = Need(m);
    // The pictures still queued are written first: after a full disk the video ends with the
    // last picture that reached the file, and the sound with it.
    movie.movie().finishRecordings();
    double d = source ? source->Duration() : 0.0;
    if (auto video = movie.VideoTrack(1)) {
        d = std::min(d, video->Duration());
    }
    // A scratch movie without sound (stopped before the first frame) adds no empty track.
    if (source && d > 0) {
        QTSoundTrackPtr s;
        try {
            s = movie.NewSoundTrack();
            if (s) {
                s->AppendSoundTrackSegment(*source, 0.0, d);
            }
        } catch (const std::exception& e) {
            // The recording is committed without sound rather than not at all.
            soundFailures_.push_back(std::string("The sound could not be merged: ") + e.what());
            if (s) {
                movie.movie().removeTrack(s->trackPtr());
            }
        }
    }
    source.reset();
    am.reset();
    if (audioTemp->Exists()) {
        audioTemp->Delete();
    }
}

void Main::CheckBox4_Action() {
    CheckAudio();
}

void Main::BevelButton1_Action() {
    Quorvane_Module::Activate();
    SoundGrabberReady();
    CheckAudio();
    SetCaptureSettings();
    if (!audioGrabber) {
        Beep();
        MsgBox("No sound input was found: no sound server answers.");
        return;
    }
    audioGrabber->AskAudioSettings();
    if (audioGrabber->LastError() == 0) {
        CaptureModule::SetCapSettings(audioGrabber->AudioSettings());
    } else if (audioGrabber->LastError() == QTGrabberMBS::kNoInput) {
        Beep();
        MsgBox("No sound input was found: the sound server lists none.");
    } else if (audioGrabber->LastError() == QTGrabberMBS::kNoServer) {
        Beep();
        MsgBox("No sound input was found: no sound server answers.");
    }
}

void Main::PushButton7_Action() {
    Quorvane_Module::Activate();
    auto w = MovieSet::Instance();
    w->Slider1->SetValue(Quality);
    const std::string rateShown = Str(FPS);
    w->EditField1->SetText(rateShown);
    w->CheckBox1->SetValue(isFitDimensions);
    w->EditField2->SetText(Str(FitWidth));
    w->EditField3->SetText(Str(FitHeight));
    w->ShowModal();
    if (w->btnreturned) {
        const int row = w->PopupMenu1->ListIndex();
        if (row >= 0 && row < static_cast<int>(compressionTypes.size())) {
            Compression = compressionTypes[static_cast<std::size_t>(row)];
        }
        Quality = w->Slider1->Value();
        // A rate the field was not edited in stays exactly as it was, whatever its text shows.
        if (w->EditField1->Text() != rateShown) {
            FPS = Val(w->EditField1->Text());
        }
        isFitDimensions = w->CheckBox1->Value();
        FitWidth = ToInteger(Val(w->EditField2->Text()));
        FitHeight = ToInteger(Val(w->EditField3->Text()));
    }
    w->Close();
}
