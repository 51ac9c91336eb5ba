#include "recording/screenWin.h"

#include <algorithm>
#include <cstdint>

#include "app/App.h"
#include "app/DrawCompat.h"
#include "app/MenuItems.h"
#include "app/Quorvane_Module.h"
#include "platform/PluginKit.h"
#include "platform/ProcessManager.h"
#include "platform/framework/WindowFocus.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"

using namespace platform;

namespace {

constexpr Color kBlack = RGB(0, 0, 0);
constexpr Color kYellow = RGB(255, 255, 0);
constexpr Color kWhite = RGB(255, 255, 255);
// The mask grey of the shade: black at an opacity of 95/255.
constexpr Color kShadeGrey = RGB(160, 160, 160);
// The smallest canvas a corner drag leaves: a capture rectangle of 13 x 13.
constexpr int kMinCanvas = 19;

// The monitor window when it is open; never makes one (the program may be quitting).
std::shared_ptr<monitorWin> OpenMonitor() {
    for (int i = 0; i < WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<monitorWin>(WindowAt(i))) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<screenWin> screenWin::Instance() {
    return ImplicitInstance<screenWin>();
}

void screenWin::Layout() {
    WindowDesign d;
    d.Title = "Screen";
    d.Width = 534;
    d.Height = 405;
    d.MinWidth = 64;
    d.MinHeight = 64;
    d.MaxWidth = 32000;
    d.MaxHeight = 32000;
    // A layer over every screen and panel that takes the keyboard.
    d.Frame = WindowFrame::Overlay;
    // Its keys (Return, Escape, Space, Enter, arrows) work whatever program was in front.
    d.GrabKeyboard = true;
    d.CloseBox = false;
    d.MinimizeBox = false;
    d.ZoomBox = false;
    d.Resizable = false;
    d.HasBackColor = true;
    d.BackColor = kWhite;
    // Made hidden, so that the first screenshot never shows the window itself.
    d.Visible = false;
    d.MenuBarVisible = false;
    ApplyDesign(d);
}

void screenWin::CreateControls() {
    Canvas1 = AddControl<Canvas>("Canvas1");
    Canvas1->SetBounds(66, 43, 367, 264);
    Canvas1->LockLeft = Canvas1->LockTop = true;
    Canvas1->LockRight = Canvas1->LockBottom = false;
    Canvas1->EraseBackground = true;
    Canvas1->SetAcceptFocus(false);
    Canvas1->SetHelpTag(
        "Drag within this box to move; drag corners to resize; press the Space key to continue; "
        "control-click to show menu");
    Canvas1->MouseDown = [this](int x, int y) {
        bool take = Canvas1_MouseDown(x, y);
        // A contextual click that the canvas declines opens the window's menu, as on the
        // rest of the window.
        if (!take && IsContextualClick()) {
            ContextualMenu1->Popup();
        }
        return take;
    };
    Canvas1->MouseDrag = [this](int x, int y) { Canvas1_MouseDrag(x, y); };

    ContextualMenu1 = AddControl<ContextualMenu>("ContextualMenu1");
    ContextualMenu1->Open = [this] { ContextualMenu1_Open(); };
    ContextualMenu1->Action = [this](const std::string& item) { ContextualMenu1_Action(item); };

    Timer2 = AddTimer("Timer2");
    Timer2->SetPeriod(100);
    Timer2->SetMode(0);
    Timer2->Action = [this] { Timer2_Action(); };

    Timer3 = AddTimer("Timer3");
    Timer3->SetPeriod(100);
    Timer3->SetMode(0);
    Timer3->Action = [this] { Timer3_Action(); };

    CloseTimer = AddTimer("CloseTimer");
    CloseTimer->SetPeriod(100);
    CloseTimer->SetMode(0);
    CloseTimer->Action = [this] { CloseTimer_Action(); };
}

void screenWin::AddMenuHandlers() {
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
    AddMenuHandler("EditUndo", [this] { return _EditUndo_Action(); });
    AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
    AddMenuHandler("FileQuit", [this] { return _FileQuit_Action(); });
}

// ---- Window events ------------------------------------------------------------------------------

void screenWin::Event_Open() {
    Main::Instance()->Timer2->SetMode(0);
    auto monitor = monitorWin::Instance();
    MonitorVis = monitor->Visible();
    monitor->HideForAWhile();
}

void screenWin::Event_Close() {
    Quorvane_Module::screenSelectionVisible = false;
    SetMenuBarVisible(true);
    MonitorComesBack();
    ContextualMenu1_Close();
}

void screenWin::Activate() {
    SetMenuBarVisible(false);
}

void screenWin::Event_Deactivate() {
    SetMenuBarVisible(true);
    // Another program came forward over the selection: take the front back. Not once the window
    // has gone, nor for the program's own export dialog.
    if (Visible() && Quorvane_Module::screenSelectionVisible && !savingPicture_) {
        Quorvane_Module::Activate();
    }
}

void screenWin::Event_EnableMenuItems() {
    Need(FileClose()).SetEnabled(true);
    Need(FileQuit()).SetEnabled(true);
    Need(EditCopy()).SetEnabled(true);
    Need(EditSelectAll()).SetEnabled(true);
    Need(EditUndo()).SetEnabled(true);
}

// ---- Pointer and arrow keys ---------------------------------------------------------------------

bool screenWin::Canvas1_MouseDown(int x, int y) {
    if (IsContextualClick()) {
        return false;
    }
    int w = Canvas1->Width(), h = Canvas1->Height();
    mode = 0;
    if (x >= 0 && x <= 6 && y >= 0 && y <= 6) {
        mode = 1;
    } else if (x >= w - 6 && x <= w && y >= 0 && y <= 6) {
        mode = 2;
    } else if (x >= 0 && x <= 6 && y >= h - 6 && y <= h) {
        mode = 3;
    } else if (x >= w - 6 && x <= w && y >= h - 6 && y <= h) {
        mode = 4;
    }
    lx = System::MouseX();
    ly = System::MouseY();
    return true;
}

void screenWin::Canvas1_MouseDrag(int, int) {
    int dx = System::MouseX() - lx;
    int dy = System::MouseY() - ly;
    int l = Canvas1->Left(), t = Canvas1->Top(), w = Canvas1->Width(), h = Canvas1->Height();
    int ww = Width(), wh = Height();
    // Limits: the capture rectangle stays on the desktop (canvas edges -3 and size + 3); a corner
    // keeps the canvas at least kMinCanvas, moving the grabbed edges only; the edge limits win.
    switch (mode) {
    case 0:
        l += dx;
        t += dy;
        if (l < -3) {
            l = -3;
        }
        if (l > ww - w + 3) {
            l = ww - w + 3;
        }
        if (t < -3) {
            t = -3;
        }
        if (t > wh - h + 3) {
            t = wh - h + 3;
        }
        break;
    case 1:
        l += dx;
        t += dy;
        w -= dx;
        h -= dy;
        if (w < kMinCanvas) {
            l -= kMinCanvas - w;
            w = kMinCanvas;
        }
        if (h < kMinCanvas) {
            t -= kMinCanvas - h;
            h = kMinCanvas;
        }
        if (l < -3) {
            w -= -3 - l;
            l = -3;
        }
        if (t < -3) {
            h -= -3 - t;
            t = -3;
        }
        break;
    case 2:
        t += dy;
        w += dx;
        h -= dy;
        if (w < kMinCanvas) {
            w = kMinCanvas;
        }
        if (h < kMinCanvas) {
            t -= kMinCanvas - h;
            h = kMinCanvas;
        }
        if (t < -3) {
            h -= -3 - t;
            t = -3;
        }
        if (l + w > ww + 3) {
            w = ww + 3 - l;
        }
        break;
    case 3:
        l += dx;
        w -= dx;
        h += dy;
        if (w < kMinCanvas) {
            l -= kMinCanvas - w;
            w = kMinCanvas;
        }
        if (h < kMinCanvas) {
            h = kMinCanvas;
        }
        if (l < -3) {
            w -= -3 - l;
            l = -3;
        }
        if (t + h > wh + 3) {
            h = wh + 3 - t;
        }
        break;
    case 4:
        w += dx;
        h += dy;
        if (w < kMinCanvas) {
            w = kMinCanvas;
        }
        if (h < kMinCanvas) {
            h = kMinCanvas;
        }
        if (l + w > ww + 3) {
            w = ww + 3 - l;
        }
        if (t + h > wh + 3) {
            h = wh + 3 - t;
        }
        break;
    default:
        return;
    }
    Canvas1->SetBounds(l, t, w, h);
    lx = System::MouseX();
    ly = System::MouseY();
    Update();
}

bool screenWin::Event_MouseDown(int x, int y) {
    if (IsContextualClick()) {
        ContextualMenu1->Popup();
        return false;
    }
    lx = x;
    ly = y;
    return true;
}

void screenWin::Event_MouseDrag(int x, int y) {
    // A rubber band from the press point: no minimum size and no limit.
    int l = x < lx ? x - 3 : lx - 3;
    int w = (x < lx ? lx - x : x - lx) + 6;
    int t = y < ly ? y - 3 : ly - 3;
    int h = (y < ly ? ly - y : y - ly) + 6;
    Canvas1->SetBounds(l, t, w, h);
    Update();
    UpdateNow();
}

bool screenWin::Event_KeyDown(const std::string& key) {
    if (key.size() != 1) {
        return false;
    }
    switch (key[0]) {
    case 28:
        Canvas1->SetLeft(Canvas1->Left() - 1);
        Update();
        break;
    case 29:
        Canvas1->SetLeft(Canvas1->Left() + 1);
        Update();
        break;
    case 30:
        Canvas1->SetTop(Canvas1->Top() - 1);
        Update();
        break;
    case 31:
        Canvas1->SetTop(Canvas1->Top() + 1);
        Update();
        break;
    default:
        break;
    }
    return false;
}

// ---- Drawing ------------------------------------------------------------------------------------

void screenWin::Update() {
    int w = Canvas1->Width(), h = Canvas1->Height();
    int l = Canvas1->Left(), t = Canvas1->Top();
    auto p = std::make_shared<Picture>(w, h);
    Graphics& g = p->Graphics();
    // Whatever of the rectangle lies off the desktop is black, as a recording of it would be.
    g.ForeColor = kBlack;
    g.FillRect(3, 3, w - 6, h - 6);
    if (screenpict) {
        g.DrawPicture(*screenpict, 3, 3, w - 6, h - 6, l + 3, t + 3, w - 6, h - 6);
    }
    // The frame: black, yellow, black from the outside in.
    g.ForeColor = kBlack;
    DrawCompat::drawrect2(g, 0, 0, w - 1, h - 1);
    DrawCompat::drawrect2(g, 2, 2, w - 5, h - 5);
    g.ForeColor = kYellow;
    DrawCompat::drawrect2(g, 1, 1, w - 3, h - 3);
    // The corner handles: every white square first, then every outline over them.
    const int corners[4][2] = {{0, 0}, {w - 7, 0}, {0, h - 7}, {w - 7, h - 7}};
    g.ForeColor = kWhite;
    for (const auto& c : corners) {
        g.FillRect(c[0], c[1], 6, 6);
    }
    g.ForeColor = kBlack;
    for (const auto& c : corners) {
        DrawCompat::drawrect2(g, c[0], c[1], 6, 6);
    }
    Canvas1->SetBackdrop(p);
}

void screenWin::load() {
    // A new opening: Accept and Cancel may act again, and nothing is left pending from the last.
    answered_ = false;
    Timer2->SetMode(0);
    Timer3->SetMode(0);
    // The monitor is hidden while the window is up, at every opening.
    monitorWin::Instance()->HideForAWhile();

    SetLeft(0);
    SetTop(0);
    SetWidth(Quorvane_Module::ScreenWidth());
    SetHeight(Quorvane_Module::ScreenHeight());
    auto main = Main::Instance();
    main->Hide();
    int mx = System::MouseX();
    int my = System::MouseY();
    int w = Width(), h = Height();
    PicturePtr shot = ScreenshotRectMBS(0, 0, w, h);

    PicturePtr pointer = cursorVis ? main->MousePic : nullptr;
    int px = ToInteger((mx - 1) + Quorvane_Module::CursorOffsetX);
    int py = ToInteger((my - 1) + Quorvane_Module::CursorOffsetY);
    auto drawDesktop = [&](Picture& into) {
        Graphics& g = into.Graphics();
        if (shot) {
            g.DrawPicture(*shot, 0, 0);
        } else {
            g.ForeColor = kBlack;
            g.FillRect(0, 0, into.Width(), into.Height());
        }
    };

    auto backdrop = std::make_shared<Picture>(w, h);
    drawDesktop(*backdrop);
    {
        Picture shade(w, h);
        shade.Graphics().ForeColor = kBlack;
        shade.Graphics().FillRect(0, 0, w, h);
        Graphics& mask = Need(shade.Mask(true)).Graphics();
        mask.ForeColor = kShadeGrey;
        mask.FillRect(0, 0, w, h);
        backdrop->Graphics().DrawPicture(shade, 0, 0);
    }
    if (pointer) {
        backdrop->Graphics().DrawPicture(*pointer, px, py);
    }
    SetBackdrop(backdrop);

    screenpict = std::make_shared<Picture>(w, h);
    drawDesktop(*screenpict);
    if (pointer) {
        screenpict->Graphics().DrawPicture(*pointer, px, py);
    }

    KeepOnDesktop(w, h);
    Canvas1->SetBounds(oX, oY, oW, oH);
    Update();
    Quorvane_Module::Activate();
    Quorvane_Module::screenSelectionVisible = true;
}

// ---- Commands -----------------------------------------------------------------------------------

void screenWin::ContextualMenu1_Open() {
    for (const char* row :
         {"Revert", "-", "Copy", "Select All", "-", "Accept", "Cancel", "-", "Save As Picture..."}) {
        ContextualMenu1->AddRow(row);
    }
}

void screenWin::ContextualMenu1_Close() {
    ContextualMenu1->DeleteAllRows();
}

void screenWin::ContextualMenu1_Action(const std::string& item) {
    if (item == "Revert") {
        doUndo();
    } else if (item == "Copy") {
        doCopy();
    } else if (item == "Select All") {
        doSelectAll();
    } else if (item == "Accept") {
        Timer2->SetMode(1);
    } else if (item == "Cancel") {
        Timer3->SetMode(1);
    } else if (item == "Save As Picture...") {
        doSave();
    }
}

void screenWin::Timer2_Action() {
    accept();
}
void screenWin::Timer3_Action() {
    Cancel();
}
void screenWin::CloseTimer_Action() {
    Close();
}

bool screenWin::_EditCopy_Action() {
    doCopy();
    return false;
}

bool screenWin::_EditSelectAll_Action() {
    doSelectAll();
    return false;
}

bool screenWin::_EditUndo_Action() {
    doUndo();
    return false;
}

bool screenWin::_FileClose_Action() {
    Cancel();
    return false;
}

bool screenWin::_FileQuit_Action() {
    Cancel();
    return false;
}

void screenWin::KeepOnDesktop(int desktopW, int desktopH) {
    // The frame of a rectangle that fits stays as asked. One larger than the desktop (a width
    // typed as 99999999) would make a picture of gigabytes: it becomes the desktop's size, and
    // one entirely off the desktop comes back onto it. No size goes below an empty rectangle.
    oW = std::clamp(oW, 6, desktopW + 6);
    oH = std::clamp(oH, 6, desktopH + 6);
    auto onDesktop = [](int at, int size, int desktop) {
        std::int64_t end = static_cast<std::int64_t>(at) + size;
        if (end <= 0 || at >= desktop) {
            return std::clamp(at, -3, desktop + 3 - size);
        }
        return at;
    };
    oX = onDesktop(oX, oW, desktopW);
    oY = onDesktop(oY, oH, desktopH);
}

void screenWin::doUndo() {
    Canvas1->SetBounds(oX, oY, oW, oH);
    Update();
}

void screenWin::doSelectAll() {
    Canvas1->SetBounds(-3, -3, Width() + 6, Height() + 6);
    Update();
}

PicturePtr screenWin::RegionPicture() const {
    int w = Canvas1->Width() - 6, h = Canvas1->Height() - 6;
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    auto p = std::make_shared<Picture>(w, h);
    Graphics& g = p->Graphics();
    // Off the desktop the picture is black, as a recording of the same rectangle is.
    g.ForeColor = kBlack;
    g.FillRect(0, 0, w, h);
    if (screenpict) {
        g.DrawPicture(*screenpict, 0, 0, w, h, Canvas1->Left() + 3, Canvas1->Top() + 3, w, h);
    }
    return p;
}

void screenWin::doCopy() {
    if (auto p = RegionPicture()) {
        Clipboard().SetPicture(*p);
    }
}

void screenWin::doSave() {
    auto p = RegionPicture();
    if (!p) {
        return;
    }
    struct Saving {
        bool& flag;
        explicit Saving(bool& f) : flag(f) { flag = true; }
        ~Saving() { flag = false; }
    } saving(savingPicture_);
    ExportPicture(*p);
}

void screenWin::accept() {
    if (answered_) {
        return;
    }
    answered_ = true;
    btnreturn = true;
    auto main = Main::Instance();
    if (!donthide) {
        SetMenuBarVisible(true);
        Hide();
        MonitorComesBack();
        main->Timer2->SetMode(2);
        ShowMainAndHandBack(*main);
        return;
    }
    main->Timer2->SetMode(2);
    main->posX = Canvas1->Left() + 3;
    main->posY = Canvas1->Top() + 3;
    main->EditField2->SetText(Str(Canvas1->Width() - 6));
    main->EditField3->SetText(Str(Canvas1->Height() - 6));
    // The recording closes this window when it has started (or could not start).
    main->DoRecord();
}

void screenWin::Cancel() {
    if (answered_) {
        return;
    }
    answered_ = true;
    auto main = Main::Instance();
    main->Timer2->SetMode(2);
    main->isRecording = false;
    btnreturn = false;
    ShowMainAndHandBack(*main);
    SetMenuBarVisible(true);
    if (donthide) {
        main->CloseSound();
        doClose();
    } else {
        Hide();
        MonitorComesBack();
    }
}

void screenWin::ShowMainAndHandBack(Main& main) {
    const bool show = !App().hideGlobalFloating;
    if (!main.psn) {
        if (show) {
            main.Show();
        }
        return;
    }
    // The program the user worked in gets the keyboard back: the main window comes back behind
    // it, and takes the keyboard only when it is the window remembered, or when the remembered
    // one has gone.
    if (show) {
        ShowKeepingFocus(main);
    }
    if (SetFrontProcess(*main.psn) != 0 && show) {
        main.Show();
    }
}

void screenWin::doClose() {
    Quorvane_Module::screenSelectionVisible = false;
    Hide();
    MonitorComesBack();
}

void screenWin::MonitorComesBack() {
    if (auto monitor = OpenMonitor()) {
        monitor->ComeBack();
    }
}
