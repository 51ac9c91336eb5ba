// The road of one recording: the Record/Stop button and the key poll, the start in two phases,
// the record timer and the capture loop, the stop with its retiming, and the completion timer
// that opens the finished movie.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "app/App.h"
#include "app/FileGlobals.h"
#include "app/Quorvane_Module.h"
#include "app/Resources.h"
#include "cursors/CursorFile.h"
#include "platform/ProcessManager.h"
#include "platform/QuickTime.h"
#include "recording/ActionClass.h"
#include "recording/CameraFrame.h"
#include "recording/CaptureMath.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"
#include "recording/screenWin.h"

using namespace platform;

namespace {
void PlayRecordSound() {
    if (auto s = Resources::record()) {
        s->Play();
    }
}

// The open window of class T, or nil: the stop may run while the program quits, when a window
// made anew would only be closed again.
template <class T> std::shared_ptr<T> OpenWindowOf() {
    for (int i = 0; i < WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<T>(WindowAt(i))) {
            return w;
        }
    }
    return nullptr;
}

bool HoldsNothing(const EditableMovie& movie) {
    auto video = movie.VideoTrack(1);
    auto sound = movie.SoundTrack(1);
    return (!video || video->Duration() <= 0) && (!sound || sound->Duration() <= 0);
}
} // namespace

void Main::PushButton1_Action() {
    if (PushButton1->Caption() == "Record") {
        StartRecord();
    } else {
        StopRecording = true;
    }
}

void Main::Timer2_Action() {
    // Over a modal dialog the region window could not be used: the press is spent.
    if (!StopRecording && CombinationPressed(*Timer2) && !ModalDialogOpen()) {
        StartRecord();
    }
    // A window dragged past the desktop's edge comes back.
    if (Left() > Quorvane_Module::ScreenWidth()) {
        SetLeft(Quorvane_Module::ScreenWidth() - (Width() + 10));
    }
    if (Top() > Quorvane_Module::ScreenHeight()) {
        SetTop(Quorvane_Module::ScreenHeight() - (Height() + 10));
    }
}

void Main::StartRecord() {
    Quorvane_Module::useCameraFrame = PopupMenu1->Text() == "Fixed";
    psn = std::make_shared<MemoryBlock>(8);
    GetFrontProcess(*psn);
    CheckAudio();
    SetCaptureSettings();
    isRecording = true;
    auto region = screenWin::Instance();
    region->Hide();
    region->oX = posX - 3;
    region->oY = posY - 3;
    region->oW = ToInteger(Val(EditField2->Text()) + 6);
    region->oH = ToInteger(Val(EditField3->Text()) + 6);
    region->cursorVis = CheckBox5->Value();
    region->donthide = true;
    region->load();
    region->Show();
    OpenSound();
    PlayRecordSound();
}

void Main::DoRecord() {
    std::string failure;
    try {
        // A size the desktop cannot show is recorded at the desktop's size.
        int w = CaptureMath::FitToDesktop(ToInteger(Val(EditField2->Text())), Quorvane_Module::ScreenWidth());
        int h =
            CaptureMath::FitToDesktop(ToInteger(Val(EditField3->Text())), Quorvane_Module::ScreenHeight());
        auto& saveFolder = Need(Quorvane_Module::SaveFolder);
        f = saveFolder.Child(FileGlobals::GetUniqueName("Quorvane", saveFolder) + ".mov");
        if (!f) {
            failure = saveFolder.Exists()
                          ? "\"" + saveFolder.AbsolutePath() + "\" is not a folder."
                          : "The folder \"" + saveFolder.AbsolutePath() + "\" does not exist.";
            theVideoTrack = nullptr;
            m = nullptr;
        } else {
            Hide();
            Quorvane_Module::HideMovieWindows();
            // Only an old movie file is replaced, and a link of that name goes (the link, never
            // what it points to, which may be missing): a folder or a pipe stays, and the start
            // fails on it.
            if (f->Alias() || f->IsRegularFile()) {
                f->Delete();
            }
            std::string reason;
            m = EditableMovie::CreateMovie(*f, &reason);
            if (!m) {
                throw std::runtime_error(reason.empty() ? "Cannot create " + f->AbsolutePath() : reason);
            }
            // A size of 0 or less makes no frames (the capture loop skips them); the track still
            // needs a size of its own until a valid one comes.
            if (isFitDimensions) {
                w2 = w;
                h2 = h;
                Quorvane_Module::SetScaleFitSize(w2, h2, FitWidth, FitHeight);
                theVideoTrack = Need(m).NewVideoTrack(std::max(w2, 1), std::max(h2, 1), FPS);
            } else {
                theVideoTrack = Need(m).NewVideoTrack(std::max(w, 1), std::max(h, 1), FPS);
            }
            Need(theVideoTrack).SetCompressionType(OfferedCompressor());
            theVideoTrack->SetCompressionQuality(static_cast<double>(Quality));
            if (psn) {
                SetFrontProcess(*psn);
            }
            start = true;
            cameraType = PopupMenu1->ListIndex();
            ShowDate = CheckBox1->Value();
            CursorVis = CheckBox5->Value();

            ActionClass& snap = Need(Quorvane_Module::KeyActions[0]);
            for (int i = 1; i <= 8; ++i) {
                snap.isActive[static_cast<std::size_t>(i)] = true;
            }
            snap.value[1] = Val(EditField2->Text());
            snap.value[2] = Val(EditField3->Text());
            snap.tbool[1] = ShowDate;
            snap.tbool[2] = captureFullScreen;
            snap.tbool[4] = CursorVis;
            snap.value[3] = cameraType;
            snap.stringValue[2] = Quorvane_Module::SelectedCursor;
            snap.posX = posX;
            snap.posY = posY;
            TakePointerSnapshot();

            MW = w;
            MH = h;
            EditField2->SetEnabled(false);
            EditField3->SetEnabled(false);
            PushButton1->SetCaption("Stop");
            lticks = 0;
            stopReason_.clear();
            soundFailures_.clear();
            Timer2->SetMode(0);
            // As chosen when the region window came up, when it did.
            AudioOn = soundChoice_.value_or(CheckBox4->Value());
            soundChoice_.reset();
            x = lx2 = posX;
            y = ly2 = posY;
            if (Quorvane_Module::useCameraFrame) {
                auto frame = CameraFrame::Instance();
                frame->Hide();
                frame->SetLeft(x - 3);
                frame->SetTop(y - 3);
                frame->SetSize(MW, MH);
            }
            StartAudio();
            RecordTimer->SetPeriod(1); // the first pass at once; later ones at each tick
            RecordTimer->SetMode(2);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    auto region = screenWin::Instance();
    region->SetMenuBarVisible(true);
    region->doClose();
    screenSettle_.Begin();
    if (!failure.empty()) {
        StartFailed(failure);
    }
}

void Main::StartFailed(const std::string& reason) {
    // Nothing of the failed start stays: no half-made file, no track, no open sound input, the
    // windows come back and the program waits for the next start.
    RecordTimer->SetMode(0);
    CloseSound();
    theVideoTrack = nullptr;
    m = nullptr;
    if (f && f->IsRegularFile()) {
        f->Delete();
    }
    if (Quorvane_Module::useCameraFrame) {
        CameraFrame::Instance()->Close();
    }
    isRecording = false;
    EditField2->SetEnabled(true);
    EditField3->SetEnabled(true);
    PushButton1->SetCaption("Record");
    SetVisible(true);
    Quorvane_Module::ShowMovieWindows();
    Timer2->SetMode(2);
    Beep();
    MsgBox("The recording could not start. " + reason);
}

std::string Main::OfferedCompressor() {
    // A code from another machine's preferences that no compressor here has: the first one
    // offered records instead, and the capture settings show it.
    if (!compressionTypes.empty() &&
        std::find(compressionTypes.begin(), compressionTypes.end(), Compression) == compressionTypes.end()) {
        Compression = compressionTypes.front();
    }
    return Compression;
}

void Main::RecordTimer_Action() {
    if (!StopRecording) {
        NextFrame();
        // Nothing is done before the next tick: the timer sleeps until then.
        if (RecordTimer->Mode() != 0) {
            RecordTimer->SetPeriod(CaptureMath::MillisecondsToNextTick(Microseconds()));
        }
    } else {
        RecordTimer->SetMode(0);
        StopRecord();
        StopRecording = false;
    }
}

void Main::NextFrame() {
    try {
        std::int64_t now = Ticks();
        if (now - lticks2 < 1) {
            return;
        }
        lticks2 = Ticks();
        // The function keys, the combination and every pointer reading of this pass share one
        // reading of the keyboard and one of the pointer. A region that stays where it was put
        // reads the pointer only to draw it into a frame: its passes without one ask the X server
        // for the keys alone.
        InputPoll poll;
        DoFunctionKey();

        auto SW = [] { return Quorvane_Module::ScreenWidth(); };
        auto SH = [] { return Quorvane_Module::ScreenHeight(); };
        const bool follows = cameraType != 0;
        int tx = 0, ty = 0;
        if (follows) {
            tx = CaptureMath::CentredOn(System::MouseX(), MW);
            ty = CaptureMath::CentredOn(System::MouseY(), MH);
            CaptureMath::Clamp(tx, ty, MW, MH, SW(), SH());
        }

        int ex = 0, ey = 0;
        if (start) {
            start = false;
            if (cameraType == 0) {
                x = posX;
                y = posY;
                CaptureMath::Clamp(x, y, MW, MH, SW(), SH());
            } else {
                x = tx;
                y = ty;
            }
            if (follows) {
                ex = System::MouseX() - x;
                ey = System::MouseY() - y;
            }
        } else if (follows) {
            ex = System::MouseX() - x;
            ey = System::MouseY() - y;
            if (cameraType == 1) {
                x = CaptureMath::SmoothStep(x, tx);
                y = CaptureMath::SmoothStep(y, ty);
            } else if (cameraType == 2) {
                x = CaptureMath::AutoPanStep(x, ex, MW);
                y = CaptureMath::AutoPanStep(y, ey, MH);
                CaptureMath::Clamp(x, y, MW, MH, SW(), SH());
            }
        }

        // The camera frame follows the grab rectangle; a pass that moved it grabs nothing, so its
        // ring never lands in a frame.
        const bool frameMoved = Quorvane_Module::useCameraFrame &&
                                CameraFrame::Instance()->Surround(lx2, ly2, MW, MH, cameraType == 0);
        // The first frame is due in the first pass at any rate that makes frames, however slow.
        bool due = !frameMoved && (lticks == 0 ? CaptureMath::RateMakesFrames(FPS)
                                               : CaptureMath::FrameDue(FPS, Ticks() - lticks));
        // The first frame waits until the windows the region window covered have repainted.
        if (due && frameTime.empty() && MW > 0 && MH > 0 && !screenSettle_.Settled(lx2, ly2, MW, MH)) {
            due = false;
        }
        if (due) {
            if (cameraType == 3) {
                x = CaptureMath::ScrollStep(x, ex, MW);
                y = CaptureMath::ScrollStep(y, ey, MH);
                CaptureMath::Clamp(x, y, MW, MH, SW(), SH());
            }
            lticks = Ticks();
            if (MW > 0 && MH > 0) {
                MakeFrame();
            }
        }

        if (CombinationPressed(*RecordTimer)) {
            StopRecording = true;
        }
    } catch (const std::exception& e) {
        // Whatever fails in a pass ends the recording at the next tick; the user is told why once
        // what was recorded is saved (a full disk says where).
        if (stopReason_.empty()) {
            stopReason_ = e.what();
        }
        StopRecording = true;
    }
}

void Main::MakeFrame() {
    int W = isFitDimensions ? w2 : MW;
    int H = isFitDimensions ? h2 : MH;
    if (W <= 0 || H <= 0) {
        return; // a fitted size of nothing makes no frame
    }
    if (frameTime.empty()) {
        captureStart = Ticks();
        if (AudioOn) {
            Need(audioGrabber).StartRecord();
        }
    }
    // The grab rectangle, scaled into the whole frame; parts off the screen are black. Each frame
    // is a new picture on pixels of its own, which the track takes over without a copy once the
    // pointer and the stamp are drawn into them.
    // The pointer is read just before the grab, as the passes of a region that follows it do.
    const int gx = System::MouseX() - lx2;
    const int gy = System::MouseY() - ly2;
    p2 = ScreenshotFrame(lx2, ly2, MW, MH, W, H);
    if (!p2) {
        p2 = std::make_shared<Picture>(W, H); // no display to grab: a blank frame, as ever
    }
    Graphics& g = p2->Graphics();
    if (CursorVis) {
        Picture& pointer = Need(MousePic);
        auto r =
            CaptureMath::PointerRect(gx, gy, Quorvane_Module::CursorOffsetX, Quorvane_Module::CursorOffsetY,
                                     pointer.Width(), pointer.Height(), p2->Width(), p2->Height(), MW, MH);
        g.DrawPicture(pointer, r.left, r.top, r.width, r.height, 0, 0, pointer.Width(), pointer.Height());
    }
    lx2 = x;
    ly2 = y;
    if (ShowDate) {
        g.TextFont = "System";
        g.TextSize = 12;
        g.Bold = true;
        std::time_t now = std::time(nullptr);
        char date[64] = {}, time[64] = {};
        std::strftime(date, sizeof date, "%x", std::localtime(&now));
        std::strftime(time, sizeof time, "%X", std::localtime(&now));
        std::string s = std::string(date) + " @ " + time;
        int sw = g.StringWidth(s);
        int th = g.TextHeight();
        auto box = CaptureMath::DateStampBox(p2->Width(), p2->Height(), sw, th);
        g.ForeColor = RGB(0, 0, 0);
        g.FillRect(box.left, box.top, box.width, box.height);
        g.ForeColor = RGB(255, 255, 255);
        g.DrawString(s, p2->Width() - 2 - sw, p2->Height() - 2);
    }
    Need(theVideoTrack).AppendPicture(*p2);
    auto mon = monitorWin::Instance();
    if (mon->Visible()) {
        Quorvane_Module::ScaleFit2(p2, *mon->Canvas1);
        mon->UpdateNow();
    }
    frameTime.push_back(Ticks() - captureStart);
}

void Main::StopRecord() {
    try {
        StopAudio();
        if (auto frame = OpenWindowOf<CameraFrame>()) {
            frame->Close();
        }
        isRecording = false;
        SetVisible(true);
        Quorvane_Module::Activate();
        Quorvane_Module::ShowMovieWindows();
        PlayRecordSound();
        if (auto mon = OpenWindowOf<monitorWin>()) {
            mon->Canvas1->Graphics().FillRect(0, 0, mon->Canvas1->Width(), mon->Canvas1->Height());
        }
        Timer3->SetPeriod(500);
        Timer3->SetMode(1);
        RecordTimer->SetMode(0);
        p2 = nullptr;
        Retime();
        MergeAudio();
        FinishStop();
    } catch (const std::exception& e) {
        // A failing stop must not wedge the program: what was recorded is committed, the window
        // returns to "Record" and the key poll runs again.
        if (stopReason_.empty()) {
            stopReason_ = e.what();
        }
        Timer2->SetMode(2);
        RecordTimer->SetMode(0);
        if (audioTemp && audioTemp->Exists()) {
            audioTemp->Delete();
        }
        try {
            FinishStop();
        } catch (const std::exception& again) {
            ReportFailure("The recording's stop did not finish", again.what());
        }
        isRecording = false;
        SetVisible(true);
        // Failed before the completion timer was armed: nothing else will tell the user.
        if (Timer3->Mode() == 0 && !completionMessage_.empty()) {
            std::string message;
            message.swap(completionMessage_);
            Beep();
            MsgBox(message);
        }
    }
}

void Main::SaveRecordingWithoutDisplay() {
    if (!m) {
        return; // no recording runs, or its stop has committed it
    }
    const std::string path = f ? f->AbsolutePath() : std::string("the movie");
    // Each step on its own: the sound, the timing or the sound track may be lost, the pictures
    // must not be.
    try {
        StopAudio();
    } catch (const std::exception& e) {
        ReportFailure("The recording's sound could not be stopped", e.what());
    }
    try {
        if (theVideoTrack) {
            Retime();
        }
    } catch (const std::exception& e) {
        ReportFailure("The recording's frames keep the recording rate's times", e.what());
    }
    try {
        MergeAudio();
    } catch (const std::exception& e) {
        ReportFailure("The recording's sound could not be merged", e.what());
    }
    std::string reason, leftOut;
    const bool kept = m->CommitChanges(&reason, &leftOut);
    if (!stopReason_.empty()) {
        ReportFailure("The recording had stopped", stopReason_);
    }
    if (!leftOut.empty()) {
        soundFailures_.push_back(leftOut);
    }
    for (const auto& failure : soundFailures_) {
        ReportFailure("The recording's sound", failure);
    }
    // Gone before the first frame: the movie holds nothing, and no empty movie stays.
    const EmptyMovie dropped = kept ? DropEmptyMovie() : EmptyMovie{};
    if (dropped.removed) {
        ReportFailure("The display went away before the recording's first frame",
                      "nothing was recorded, and \"" + dropped.path + "\" was not kept");
    } else if (dropped.empty) {
        ReportFailure("The display went away before the recording's first frame; the empty movie \"" +
                          dropped.path + "\" could not be removed",
                      dropped.why);
    } else if (kept) {
        const auto file = m->File();
        ReportFailure("The display went away during a recording; the movie is saved",
                      file ? file->AbsolutePath() : path);
    } else {
        ReportFailure("The display went away during a recording; the movie could not be saved: " + path,
                      reason);
    }
    m = nullptr;
    theVideoTrack = nullptr;
}

Main::EmptyMovie Main::DropEmptyMovie() {
    EmptyMovie result;
    if (!m || !HoldsNothing(*m)) {
        return result;
    }
    result.empty = true;
    // Where the movie is now: its folder may have been renamed while it ran.
    auto file = m->File();
    if (!file) {
        file = f;
    }
    result.path = file ? file->AbsolutePath() : std::string("the movie");
    if (!file || !file->IsRegularFile() || file->Delete(&result.why)) {
        result.removed = true;
    } else if (result.why.empty()) {
        result.why = "the file system refused to remove it";
    }
    return result;
}

void Main::Retime() {
    // One scale per frame, each frame ending at its capture time. Products are 64-bit, and no
    // frame is left with no duration (two frames finished in the same tick, or the first frame
    // in the tick the capture began).
    EditableMovie& movie = Need(m);
    double ts = static_cast<double>(movie.TimeScale());
    double fr = Need(theVideoTrack).FrameRate();
    theVideoTrack = nullptr;
    if (frameTime.empty()) {
        return; // nothing to retime; the rate may be one that makes no frames
    }
    // A frame's duration in movie units, whole and positive whatever the rate said.
    double d = ts / fr;
    std::int64_t oldDuration = std::isfinite(d) && d >= 1 ? static_cast<std::int64_t>(ToInteger(d)) : 1;
    std::int64_t prev = 0;
    for (std::int64_t t : frameTime) {
        std::int64_t e = t * static_cast<std::int64_t>(ts) / 60;
        std::int64_t newDuration = std::max<std::int64_t>(e - prev, 1);
        tillowen::movie::direct::ScaleMovieSegment(movie.Handle(), prev, oldDuration, newDuration);
        prev += newDuration;
    }
}

namespace {
// The last line of the stop's message: what the movie holds.
std::string MovieHolds(const std::string& name, const EditableMovie& movie, bool soundWanted,
                       bool soundLost) {
    auto video = movie.VideoTrack(1);
    if (!video || video->Duration() <= 0) {
        return "\"" + name + "\" holds nothing: no picture reached the disk.";
    }
    auto sound = movie.SoundTrack(1);
    if (sound && sound->Duration() > 0 && !soundLost) {
        return "\"" + name + "\" holds the pictures and the sound.";
    }
    if (soundWanted) {
        return "\"" + name + "\" holds the pictures without the sound.";
    }
    return "\"" + name + "\" holds the pictures.";
}
} // namespace

void Main::FinishStop() {
    completionMessage_.clear();
    recordingSaved_ = true;
    if (m) {
        std::string reason, leftOut;
        const bool kept = m->CommitChanges(&reason, &leftOut);
        recordingSaved_ = kept;
        if (!leftOut.empty()) {
            soundFailures_.push_back(leftOut);
        }
        // A movie whose file was moved while it ran (its folder renamed) was saved where it is
        // now: the user is told where, and that is the movie opened.
        std::string moved;
        if (auto now = kept && f ? m->File() : nullptr; now && now->Path() != f->Path()) {
            moved = "\"" + f->Name() + "\" was moved while it was recorded; it is whole at \"" +
                    now->AbsolutePath() + "\".";
            f = now;
        }
        // A recording that holds nothing (stopped before its first frame, stopped by a failure
        // before anything reached the disk, made at a rate or a size that makes no frames)
        // leaves no empty movie behind, and none is opened.
        const bool noRate = !CaptureMath::RateMakesFrames(FPS);
        const EmptyMovie empty = kept ? DropEmptyMovie() : EmptyMovie{};
        if (empty.empty) {
            recordingSaved_ = false;
        }
        const bool dropped = empty.removed;
        // Whatever went wrong is told at once, with what the movie holds after it.
        if (!stopReason_.empty() || !soundFailures_.empty() || !kept || !moved.empty() || empty.empty) {
            const std::string name = f ? f->Name() : std::string("The movie");
            std::string message = stopReason_.empty() ? "" : "The recording stopped: " + stopReason_ + "\n";
            for (const auto& failure : soundFailures_) {
                message += failure + "\n";
            }
            if (!kept) {
                message += "The recording could not be saved: " + reason;
            } else if (dropped && noRate) {
                message += "A frame rate of 0 records no picture: \"" + name +
                           "\" was not kept. Choose a frame rate with \"Options...\".";
            } else if (dropped && !stopReason_.empty()) {
                message += "\"" + name + "\" was not kept: no picture reached the disk.";
            } else if (dropped) {
                message += "\"" + name + "\" was not kept: no picture was recorded before the stop.";
            } else if (empty.empty) {
                message +=
                    "\"" + empty.path + "\" holds no picture, and it could not be removed: " + empty.why;
            } else if (!stopReason_.empty() || !soundFailures_.empty()) {
                message += MovieHolds(name, *m, AudioOn, !leftOut.empty());
            }
            if (!moved.empty()) {
                message += (message.empty() ? "" : "\n") + moved;
            }
            completionMessage_ = message;
        }
        if (!kept && f && f->Exists()) {
            ReportFailure("The recording could not be saved", reason);
        }
    }
    soundFailures_.clear();
    stopReason_.clear();
    m = nullptr;
    theVideoTrack = nullptr;
    frameTime.clear();
    auto c = Need(Quorvane_Module::CursorFolder()).Child(Quorvane_Module::SelectedCursor);
    if (c && c->Exists()) {
        if (auto pic = Quorvane_Module::LoadCursor(c)) {
            MousePic = pic;
        }
    }
    EditField2->SetEnabled(true);
    EditField3->SetEnabled(true);
    PushButton1->SetCaption("Record");
    fkeyPressed = 0;
    DoFuncKey(0);
    Refresh(true);
}

void Main::Timer3_Action() {
    // Taken first: a message shown below runs its own event loop, and this timer must not fire
    // again in it.
    std::string message;
    message.swap(completionMessage_);
    Timer3->SetMode(0);
    try {
        auto file = f ? Need(f->Parent()).Child(f->Name()) : nullptr;
        Quorvane_Module::captured = true;
        SetVisible(true);
        // A movie that could not be saved is not offered as one.
        if (file && file->Exists() && recordingSaved_) {
            App().OpenMovie(file);
        }
        Quorvane_Module::captured = false;
    } catch (const std::exception& e) {
        Quorvane_Module::captured = false;
        ReportFailure("The recorded movie could not be opened", e.what());
    }
    StopRecording = false;
    if (!message.empty()) {
        Beep();
        MsgBox(message);
    }
    Timer2->SetMode(2);
}
