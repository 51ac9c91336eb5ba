#include "recording/CameraFrame.h"

#include <algorithm>

#include "app/DrawCompat.h"
#include "platform/framework/WindowShape.h"

using namespace platform;

std::shared_ptr<CameraFrame> CameraFrame::Instance() {
    return ImplicitInstance<CameraFrame>();
}

void CameraFrame::Layout() {
    WindowDesign d;
    d.Title = "Camera";
    d.Width = 360;
    d.Height = 296;
    // No minimum of its own: the ring must hug even the smallest recorded rectangle, or it would
    // lie inside the recorded area and show in the movie.
    d.MinWidth = 1;
    d.MinHeight = 1;
    d.Frame = WindowFrame::Plain;
    d.CloseBox = false;
    d.Resizable = false;
    d.Visible = false;
    ApplyDesign(d);
}

void CameraFrame::Event_Open() {
    Hide();
}

void CameraFrame::SetSize(int w, int h) {
    Clear();
    Hide();
    SetWidth(std::max(w, 0) + 6);
    SetHeight(std::max(h, 0) + 6);
    const int W = Width();
    const int H = Height();

    auto pic = std::make_shared<Picture>(W, H);
    Graphics& g = pic->Graphics();
    g.ForeColor = RGB(0, 0, 0);
    DrawCompat::drawrect2(g, 0, 0, W - 1, H - 1);
    DrawCompat::drawrect2(g, 2, 2, W - 5, H - 5);
    g.ForeColor = RGB(255, 255, 0);
    DrawCompat::drawrect2(g, 1, 1, W - 3, H - 3);
    // The mask starts opaque; the inside is cleared to fully transparent.
    Need(pic->Mask(true)).Graphics().ClearRect(3, 3, W - 6, H - 6);

    SetIgnoreClicksMBS(true);
    SetHasNoShadowMBS(*this, true);
    if (MakeTransparentMBS(*this) == 0) {
        // An opaque window would cover the recorded area and end up in the movie; a message
        // would bring the program to the front, which stops the recording. The recording goes
        // on without the frame.
        CGImage = nullptr;
        return;
    }
    CGImage = pic;
    update();
    ShowWithoutActivating(*this);
    around_ = {Left() + 3, Top() + 3, w, h, true};
}

void CameraFrame::update() {
    if (CGImage) {
        SetShapePicture(*this, CGImage);
    }
}

void CameraFrame::Clear() {
    if (CGImage) {
        Hide();
        around_.shown = false;
    }
}

bool CameraFrame::Surround(int x, int y, int w, int h, bool shown) {
    if (!CGImage) {
        return false;
    }
    if (!shown) {
        if (!around_.shown) {
            return false;
        }
        around_.shown = false;
        Hide();
        SyncWithDisplay();
        return true;
    }
    const Around wanted{x, y, w, h, true};
    if (around_ == wanted) {
        return false;
    }
    const bool sized = around_.w == w && around_.h == h;
    SetLeft(x - 3);
    SetTop(y - 3);
    if (sized) {
        ShowWithoutActivating(*this);
        around_ = wanted;
    } else {
        SetSize(w, h); // notes what it surrounds
    }
    SyncWithDisplay();
    return true;
}
