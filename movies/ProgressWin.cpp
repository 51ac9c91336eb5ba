/*
 * Builds a fixed-size progress window from a Design: Layout sets the frame and size, and
 * CreateControls places the bar, caption, estimate and Cancel where the design says. Cancel only
 * raises the cancelled flag, which the task polls. InitTime stamps the start in ticks, and
 * UpdateTime turns the fraction done and the ticks since then into the estimate text, so InitTime
 * must come first.
 */
#include "movies/ProgressWin.h"

#include "movies/RemainingTime.h"

using namespace platform;

namespace {

// The rendering's design.
const ProgressWin::Design& RenderingDesign();

} // namespace

// The default constructor takes the rendering design.
ProgressWin::ProgressWin() : ProgressWin(RenderingDesign()) {}

ProgressWin::ProgressWin(const Design& design) : design_(design) {}

void ProgressWin::Layout() {
    WindowDesign d;
    d.Title = "Progress";
    d.Width = design_.width;
    d.Height = 92;
    d.Frame = WindowFrame::Document;
    d.CloseBox = false;
    d.Resizable = false;
    d.ZoomBox = false;
    d.MinimizeBox = true;
    d.Placement = WindowPlacement::MainScreenCentered;
    d.Visible = true;
    ApplyDesign(d);
}

void ProgressWin::CreateControls() {
    const auto place = [](Control& c, const Rect& r) { c.SetBounds(r.left, r.top, r.width, r.height); };

    ProgressBar1 = AddControl<ProgressBar>("ProgressBar1");
    place(*ProgressBar1, design_.bar);
    // A maximum of 1000 lets the bar show the fraction done in thousandths.
    ProgressBar1->SetMaximum(1000);
    ProgressBar1->SetValue(0);
    ProgressBar1->LockRight = true;

    StaticText1 = AddControl<StaticText>("StaticText1");
    place(*StaticText1, design_.caption);
    StaticText1->SetAlignment(1);

    StaticText2 = AddControl<StaticText>("StaticText2");
    place(*StaticText2, design_.estimate);
    StaticText2->SetAlignment(3);
    StaticText2->SetText(design_.estimateText);
    StaticText2->LockLeft = design_.estimateLockedLeft;
    StaticText2->LockRight = true;

    PushButton1 = AddControl<PushButton>("PushButton1");
    place(*PushButton1, design_.button);
    PushButton1->SetCaption("Cancel");
    PushButton1->SetCancel(true);
    if (design_.buttonLockedRight) {
        PushButton1->LockLeft = false;
        PushButton1->LockRight = true;
    }
    PushButton1->Action = [this] { PushButton1_Action(); };
}

void ProgressWin::PushButton1_Action() {
    cancelled = true;
}

void ProgressWin::UpdateTime(double p) {
    // Example: p = 0.25 after 1800 ticks (30 s) leaves 30 * 0.75 / 0.25 = 90 s, shown as "About 2
    // m".
    StaticText2->SetText(RemainingTime::Text(p, Ticks() - time));
}

void ProgressWin::InitTime() {
    time = Ticks();
}

namespace {

const ProgressWin::Design& RenderingDesign() {
    static const ProgressWin::Design design{
        376, {20, 52, 258, 20}, {20, 14, 158, 20}, {182, 14, 174, 20}, {290, 51, 66, 20}, false, false, ""};
    return design;
}

} // namespace
