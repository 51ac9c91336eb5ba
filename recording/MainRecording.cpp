// The road of one recording: the Record/Stop button and the key poll, the start in two phases,
// the record timer and the capture loop, the stop with its retiming, and the completion timer
// that opens the finished movie.

#include <ctime>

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
} // namespace

void Main::PushButton1_Action() {
    if (PushButton1->Caption() == "Record") {
        StartRecord();
    } else {
        StopRecording = true;
    }
}

void Main::Timer2_Action() {
    if (!StopRecording) {
        bool k = KeyCapture();
        if (!k) {
            lastKeyDown2 = false;
        } else if (!lastKeyDown2) {
            lastKeyDown2 = true;
            // Over a modal dialog the region window could not be used: the press is spent.
            if (!ModalDialogOpen()) {
                StartRecord();
            }
        }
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
    PlayRecordSound();
}

void Main::DoRecord() {
    try {
        int w = ToInteger(Val(EditField2->Text()));
        int h = ToInteger(Val(EditField3->Text()));
        auto& saveFolder = Need(Quorvane_Module::SaveFolder);
        f = saveFolder.Child(FileGlobals::GetUniqueName("Quorvane", saveFolder) + ".mov");
        if (!f) {
            SetVisible(true);
            Quorvane_Module::ShowMovieWindows();
            theVideoTrack = nullptr;
            m = nullptr;
        } else {
            Hide();
            Quorvane_Module::HideMovieWindows();
            if (f->Exists()) {
                f->Delete();
            }
            m = EditableMovie::CreateMovie(*f);
            if (isFitDimensions) {
                w2 = w;
                h2 = h;
                Quorvane_Module::SetScaleFitSize(w2, h2, FitWidth, FitHeight);
                theVideoTrack = Need(m).NewVideoTrack(w2, h2, FPS);
            } else {
                theVideoTrack = Need(m).NewVideoTrack(w, h, FPS);
            }
            Need(theVideoTrack).SetCompressionType(Compression);
            theVideoTrack->SetCompressionQuality(static_cast<double>(Quality));
            theVideoTrack->Depth = 0;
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
            Timer2->SetMode(0);
            AudioOn = CheckBox4->Value() && audioGrabber != nullptr;
            audioTemp = Need(Quorvane_Module::ScratchFolder()).Child("audiocache7148.mov");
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
            RecordTimer->SetMode(2);
        }
    } catch (const std::exception&) {
        // The start is abandoned where it failed; the region window still closes below.
    }
    auto region = screenWin::Instance();
    region->SetMenuBarVisible(true);
    region->doClose();
}

void Main::RecordTimer_Action() {
    if (!StopRecording) {
        NextFrame();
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
        DoFunctionKey();

        auto SW = [] { return Quorvane_Module::ScreenWidth(); };
        auto SH = [] { return Quorvane_Module::ScreenHeight(); };
        int tx = CaptureMath::CentredOn(System::MouseX(), MW);
        int ty = CaptureMath::CentredOn(System::MouseY(), MH);
        CaptureMath::Clamp(tx, ty, MW, MH, SW(), SH());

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
            ex = System::MouseX() - x;
            ey = System::MouseY() - y;
        } else {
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
        if (!frameMoved && CaptureMath::FrameDue(FPS, Ticks() - lticks)) {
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

        bool k = KeyCapture();
        if (k && !lastKeyDown2) {
            lastKeyDown2 = true;
            StopRecording = true;
        } else if (!k) {
            lastKeyDown2 = false;
        }
    } catch (const std::exception&) {
        // Whatever fails in a pass ends the recording at the next tick, without a word.
        StopRecording = true;
    }
}

void Main::MakeFrame() {
    int W = isFitDimensions ? w2 : MW;
    int H = isFitDimensions ? h2 : MH;
    if (!p2 || p2->Width() != W || p2->Height() != H) {
        p2 = std::make_shared<Picture>(W, H);
    }
    if (frameTime.empty()) {
        captureStart = Ticks();
        if (AudioOn) {
            Need(audioGrabber).StartRecord();
        }
    }
    // The grab rectangle, scaled into the whole frame; parts off the screen are black.
    ScreenshotRectInto(*p2, lx2, ly2, MW, MH);
    int gx = System::MouseX() - lx2;
    int gy = System::MouseY() - ly2;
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
    } catch (const std::exception&) {
        // A failing stop must not wedge the program: what was recorded is committed, the window
        // returns to "Record" and the key poll runs again.
        Timer2->SetMode(2);
        RecordTimer->SetMode(0);
        if (audioTemp && audioTemp->Exists()) {
            audioTemp->Delete();
        }
        try {
            FinishStop();
        } catch (const std::exception&) {
        }
        isRecording = false;
        SetVisible(true);
    }
}

void Main::Retime() {
    // One scale per frame, each frame ending at its capture time. Products are 64-bit, and no
    // frame is left with no duration (two frames finished in the same tick, or the first frame
    // in the tick the capture began).
    EditableMovie& movie = Need(m);
    double ts = static_cast<double>(movie.TimeScale());
    double fr = Need(theVideoTrack).FrameRate();
    double d = ts / fr;
    theVideoTrack = nullptr;
    std::int64_t prev = 0;
    for (std::int64_t t : frameTime) {
        std::int64_t e = t * static_cast<std::int64_t>(ts) / 60;
        std::int64_t newDuration = std::max<std::int64_t>(e - prev, 1);
        tillowen::movie::direct::ScaleMovieSegment(movie.Handle(), prev, ToInteger(d), newDuration);
        prev += newDuration;
    }
}

void Main::FinishStop() {
    if (m) {
        m->CommitChanges();
    }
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
    try {
        auto file = f ? Need(f->Parent()).Child(f->Name()) : nullptr;
        Quorvane_Module::captured = true;
        SetVisible(true);
        App().OpenMovie(file);
        Quorvane_Module::captured = false;
        StopRecording = false;
        Timer2->SetMode(2);
        Timer3->SetMode(0);
    } catch (const std::exception&) {
        Quorvane_Module::captured = false;
    }
}
