/*
 * The cursor editor's window: it builds the controls, loads an image into pic1 and a mask into
 * pic2 from picture files or the clipboard, and keeps the preview canvas in step with them and
 * with the two offset fields. Loading, pasting, cutting, clearing and any offset edit each end in
 * UpdatePreview, which draws the image through its mask over a desktop backdrop at the pointer
 * plus the offset. Clipboard commands act on whichever picture canvas holds the keyboard focus,
 * looked up again at each command, and do nothing when neither does. Dragging in the preview
 * rewrites the offset fields, and their change handlers redraw it.
 */
#include "cursors/newCursorWin.h"

#include <cmath>

#include "app/FileTypes.h"
#include "app/MenuItems.h"
#include "app/Quorvane_Module.h"
#include "app/Resources.h"

using namespace platform;

std::shared_ptr<newCursorWin> newCursorWin::Instance() {
    return ImplicitInstance<newCursorWin>();
}

void newCursorWin::Layout() {
    WindowDesign d;
    d.Title = "New Cursor";
    d.Width = 319;
    d.Height = 319;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = true;
    d.MinimizeBox = true;
    d.ZoomBox = true;
    d.Resizable = true;
    d.Placement = WindowPlacement::Default;
    d.Visible = true;
    ApplyDesign(d);
}

void newCursorWin::CreateControls() {
    // Made in tab order; the wells first, so the canvases placed over them stay in front.
    ImageWell1 = AddControl<ImageWell>("ImageWell1");
    ImageWell1->SetBounds(20, 62, 48, 47);
    ImageWell2 = AddControl<ImageWell>("ImageWell2");
    ImageWell2->SetBounds(20, 119, 48, 47);
    ImageWell3 = AddControl<ImageWell>("ImageWell3");
    ImageWell3->SetBounds(172, 49, 127, 136);

    Canvas1 = AddControl<Canvas>("Canvas1");
    Canvas1->SetBounds(28, 70, 32, 32);
    Canvas2 = AddControl<Canvas>("Canvas2");
    Canvas2->SetBounds(28, 127, 32, 32);
    for (const auto& c : {Canvas1, Canvas2}) {
        c->SetAcceptFocus(true);
        c->UseFocusRing = true;
        c->EraseBackground = true;
        // A click focuses the canvas and records it in CanvasFocus at once, so the Edit menu
        // commands that follow act on that canvas's picture.
        c->MouseDown = [this, canvas = c.get()](int, int) {
            canvas->SetFocus();
            TrackFocus();
            return false;
        };
        // The canvas takes the Tab key and does nothing with it.
        c->KeyDown = [](const std::string& key) { return key == "\t"; };
    }
    // Canvas1 shows the image (pic1) and Canvas2 the mask (pic2); each repaint fits the picture to
    // its canvas again.
    Canvas1->Paint = [this](Graphics& g) { Canvas1_Paint(g); };
    Canvas2->Paint = [this](Graphics& g) { Canvas2_Paint(g); };

    Canvas3 = AddControl<Canvas>("Canvas3");
    Canvas3->SetBounds(180, 57, 110, 100);
    Canvas3->SetAcceptFocus(false);
    Canvas3->SetHelpTag("Drag this area to position the cursor image");
    // Dragging in the preview moves the picture rather than any focus: Canvas3 takes no focus, so
    // it never becomes CanvasFocus.
    Canvas3->MouseDown = [this](int x, int y) { return Canvas3_MouseDown(x, y); };
    Canvas3->MouseDrag = [this](int x, int y) { Canvas3_MouseDrag(x, y); };

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(185, 159, 100, 20);
    StaticText2->SetAlignment(2);
    StaticText2->SetText("Preview");

    StaticText1 = AddControl<StaticText>("StaticText1");
    StaticText1->SetBounds(20, 17, 100, 20);
    StaticText1->SetAlignment(1);
    StaticText1->SetText("Cursor Name:");

    EditField1 = AddControl<EditField>("EditField1");
    EditField1->SetBounds(132, 16, 167, 22);
    EditField1->SetAlignment(1);
    EditField1->SetText("My Cursor");
    EditField1->LockRight = true;

    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(80, 133, 80, 20);
    PushButton1->SetCaption("Mask...");
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(80, 75, 80, 20);
    PushButton2->SetCaption("Image...");
    PushButton2->Action = [this] { PushButton2_Action(); };

    PushButton3 = AddControl<PushButton>("PushButton3");
    PushButton3->SetBounds(221, 286, 82, 20);
    PushButton3->SetCaption("Create");
    PushButton3->SetDefault(true);
    PushButton3->Action = [this] { PushButton3_Action(); };

    PushButton4 = AddControl<PushButton>("PushButton4");
    PushButton4->SetBounds(127, 286, 82, 20);
    PushButton4->SetCaption("Cancel");
    PushButton4->SetCancel(true);
    PushButton4->Action = [this] { PushButton4_Action(); };

    Separator1 = AddControl<Separator>("Separator1");
    Separator1->SetBounds(127, 270, 176, 4);

    const std::string fieldTag = "Location to draw the cursor image relative to the pointer";
    const std::string labelTag = "Location to draw the image relative to the pointer";
    EditField3 = AddControl<EditField>("EditField3");
    EditField3->SetBounds(96, 228, 50, 22);
    EditField3->SetText("0");
    EditField3->SetHelpTag(fieldTag);
    EditField2 = AddControl<EditField>("EditField2");
    EditField2->SetBounds(191, 228, 50, 22);
    EditField2->SetText("0");
    EditField2->SetHelpTag(fieldTag);
    // Attached after the design texts, so that making the window draws no preview.
    EditField3->TextChange = [this] { EditField3_TextChange(); };
    EditField2->TextChange = [this] { EditField2_TextChange(); };

    StaticText3 = AddControl<StaticText>("StaticText3");
    StaticText3->SetBounds(28, 201, 113, 20);
    StaticText3->SetAlignment(1);
    StaticText3->SetText("Cursor Location:");
    StaticText3->SetHelpTag(fieldTag);
    StaticText4 = AddControl<StaticText>("StaticText4");
    StaticText4->SetBounds(76, 229, 18, 20);
    StaticText4->SetText("x:");
    StaticText4->SetHelpTag(labelTag);
    StaticText5 = AddControl<StaticText>("StaticText5");
    StaticText5->SetBounds(170, 229, 18, 20);
    StaticText5->SetText("y:");
    StaticText5->SetHelpTag(labelTag);

    BevelButton1 = AddControl<BevelButton>("BevelButton1");
    BevelButton1->SetBounds(144, 203, 60, 16);
    BevelButton1->SetCaption("Top left");
    BevelButton1->SetTextSize(10);
    BevelButton1->Action = [this] { BevelButton1_Action(); };
    BevelButton2 = AddControl<BevelButton>("BevelButton2");
    BevelButton2->SetBounds(212, 203, 60, 16);
    BevelButton2->SetCaption("Center");
    BevelButton2->SetTextSize(10);
    BevelButton2->Action = [this] { BevelButton2_Action(); };

    // Separator1 and the two bottom buttons keep their place at the lower right when the dialog is
    // resized.
    for (Control* c :
         std::initializer_list<Control*>{Separator1.get(), PushButton3.get(), PushButton4.get()}) {
        c->LockLeft = false;
        c->LockTop = false;
        c->LockRight = true;
        c->LockBottom = true;
    }
}

// Only the two picture canvases count; with the focus on any other control, CanvasFocus becomes
// null and the Edit menu commands do nothing.
void newCursorWin::TrackFocus() {
    if (Canvas1->HasFocus()) {
        CanvasFocus = Canvas1.get();
    } else if (Canvas2->HasFocus()) {
        CanvasFocus = Canvas2.get();
    } else {
        CanvasFocus = nullptr;
    }
}

// Returns the address of the member itself, so callers can replace or reset pic1 or pic2 in place.
// The focus is read again first, so the answer follows the focus at the time of the command and
// not only the last click.
PicturePtr* newCursorWin::FocusedPicture() {
    TrackFocus();
    if (CanvasFocus == Canvas1.get()) {
        return &pic1;
    }
    if (CanvasFocus == Canvas2.get()) {
        return &pic2;
    }
    return nullptr;
}

void newCursorWin::Canvas1_Paint(Graphics&) {
    Quorvane_Module::ScaleFit2(pic1, *Canvas1);
}

void newCursorWin::Canvas2_Paint(Graphics&) {
    Quorvane_Module::ScaleFit2(pic2, *Canvas2);
}

namespace {
// The folder of the last picture chosen for an image or a mask in this run: the next choice
// starts there, the first in the user's pictures folder.
FolderItemPtr& LastPictureFolder() {
    // One folder for the whole run, shared by the image and the mask buttons; it starts empty, so
    // the first dialog opens in the pictures folder.
    static FolderItemPtr folder;
    return folder;
}

// A 32-bit copy of a picture at its own size, without a mask.
PicturePtr PlainCopy(const Picture& p) {
    // Drawing the source at 0,0 into a new picture of the same size keeps none of the source's
    // mask.
    auto copy = std::make_shared<Picture>(p.Width(), p.Height());
    copy->Graphics().DrawPicture(p, 0, 0);
    return copy;
}
} // namespace

void newCursorWin::LoadPicture(PicturePtr& target, Canvas& canvas) {
    auto& last = LastPictureFolder();
    // The pictures folder is used when nothing has been remembered yet or the remembered item is
    // no longer a directory.
    auto file = GetOpenFolderItem(*FileTypes::Any(), last && last->Directory() ? last : PicturesFolder());
    if (!file) {
        return;
    }
    // The folder is remembered as soon as a file is chosen, even when that file then fails to open
    // as a picture.
    last = file->Parent();
    auto opened = Picture::Open(*file);
    // A file that is no picture leaves the target, its canvas and the preview as they were.
    if (!opened) {
        return;
    }
    target = PlainCopy(*opened);
    Quorvane_Module::ScaleFit2(target, canvas);
    UpdatePreview();
}

// "Image..." fills pic1 through Canvas1, while "Mask..." below fills pic2 through Canvas2.
void newCursorWin::PushButton2_Action() {
    LoadPicture(pic1, *Canvas1);
}

void newCursorWin::PushButton1_Action() {
    LoadPicture(pic2, *Canvas2);
}

// Cancel only hides the window; btnreturn stays false.
void newCursorWin::PushButton4_Action() {
    Hide();
}

// Each keystroke in either offset field redraws the preview, including each SetText from a drag or
// from the two bevel buttons.
void newCursorWin::EditField3_TextChange() {
    UpdatePreview();
}

void newCursorWin::EditField2_TextChange() {
    UpdatePreview();
}

// Setting both fields fires their change handlers, so the preview is redrawn with the picture's
// top-left corner on the pointer.
void newCursorWin::BevelButton1_Action() {
    EditField3->SetText("0");
    EditField2->SetText("0");
}

// The image's size is used, or the mask's when there is no image; without either picture nothing
// changes. For a 33 x 20 picture, lround(16.5) = 17 and lround(10) = 10 give the offsets "-17" and
// "-10".
void newCursorWin::BevelButton2_Action() {
    const PicturePtr& p = pic1 ? pic1 : pic2;
    if (!p) {
        return;
    }
    EditField3->SetText(Str(-static_cast<int>(std::lround(p->Width() / 2.0))));
    EditField2->SetText(Str(-static_cast<int>(std::lround(p->Height() / 2.0))));
}

// Keeps the press point and the offset at the press, so each drag step is measured from the press
// and not from the previous step.
bool newCursorWin::Canvas3_MouseDown(int x, int y) {
    LastX = x;
    LastY = y;
    StartX = ToInteger(Val(EditField3->Text()));
    StartY = ToInteger(Val(EditField2->Text()));
    return true;
}

// For example, an offset of 5 with the press at x = 40 and the pointer dragged to x = 52 gives 5 +
// 12 = 17. Each SetText triggers UpdatePreview, so each step redraws the preview twice.
void newCursorWin::Canvas3_MouseDrag(int x, int y) {
    EditField3->SetText(Str(StartX + (x - LastX)));
    EditField2->SetText(Str(StartY + (y - LastY)));
}

// The preview is built as a new picture of Canvas3's size and then set as its backdrop. On a 110 x
// 100 canvas with the offset -16, -16, the picture's top-left corner lands at 55 - 16 = 39 and 50
// - 16 = 34.
void newCursorWin::UpdatePreview() {
    int bw = Canvas3->Width(), bh = Canvas3->Height();
    auto b = std::make_shared<Picture>(bw, bh);
    Graphics& g = b->Graphics();
    // With no backdrop resource, the picture and the cross are drawn without one.
    if (auto backdrop = Resources::desktopbackground()) {
        g.DrawPicture(*backdrop, 0, 0);
    }
    PicturePtr c;
    if (pic1) {
        c = PlainCopy(*pic1);
    } else if (pic2) {
        // With only a mask, a new picture of the mask's size is drawn in place of the image.
        c = std::make_shared<Picture>(pic2->Width(), pic2->Height());
    }
    if (c) {
        if (pic2) {
            // The mask picture is drawn into the copy's own mask, so the preview shows the image
            // as the mask lets it through.
            Need(c->Mask(true)).Graphics().DrawPicture(*pic2, 0, 0);
        }
        int x = ToInteger(bw / 2.0 + Val(EditField3->Text()));
        int y = ToInteger(bh / 2.0 + Val(EditField2->Text()));
        g.DrawPicture(*c, x, y);
    }
    // The small red X marks the pointer's position, the point that both offsets count from.
    int cx = bw / 2, cy = bh / 2;
    g.ForeColor = RGB(255, 0, 0);
    g.DrawLine(cx - 2, cy - 2, cx + 2, cy + 2);
    g.DrawLine(cx + 2, cy - 2, cx - 2, cy + 2);
    Canvas3->SetBackdrop(b);
}

void newCursorWin::AddMenuHandlers() {
    AddMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    AddMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    AddMenuHandler("EditClear", [this] { return _EditClear_Action(); });
}

// While a picture canvas has the focus, all four Edit items are enabled; otherwise this handler
// changes none of them.
void newCursorWin::Event_EnableMenuItems() {
    TrackFocus();
    if (CanvasFocus) {
        Need(EditClear()).SetEnabled(true);
        Need(EditCopy()).SetEnabled(true);
        Need(EditCut()).SetEnabled(true);
        Need(EditPaste()).SetEnabled(true);
    }
}

// Cut copies the picture, if there is one, and drops it. The canvas is cleared even when it held
// no picture, and the preview is redrawn. Every path returns false.
bool newCursorWin::_EditCut_Action() {
    auto* p = FocusedPicture();
    if (!p) {
        return false;
    }
    if (*p) {
        Clipboard().SetPicture(**p);
        p->reset();
    }
    CanvasFocus->Graphics().ClearRect(0, 0, CanvasFocus->Width(), CanvasFocus->Height());
    UpdatePreview();
    return false;
}

// An empty canvas copies nothing and leaves the clipboard as it was.
bool newCursorWin::_EditCopy_Action() {
    auto* p = FocusedPicture();
    if (p && *p) {
        Clipboard().SetPicture(**p);
    }
    return false;
}

// A plain copy replaces the picture, so any mask the pasted picture had is dropped before it is
// fitted to the focused canvas.
bool newCursorWin::_EditPaste_Action() {
    auto* p = FocusedPicture();
    if (!p) {
        return false;
    }
    auto pasted = Clipboard().Picture();
    if (!pasted) {
        return false;
    }
    *p = PlainCopy(*pasted);
    Quorvane_Module::ScaleFit2(*p, *CanvasFocus);
    UpdatePreview();
    return false;
}

// Drops the focused picture without touching the clipboard, then blanks its canvas and redraws the
// preview.
bool newCursorWin::_EditClear_Action() {
    auto* p = FocusedPicture();
    if (!p) {
        return false;
    }
    p->reset();
    CanvasFocus->Graphics().ClearRect(0, 0, CanvasFocus->Width(), CanvasFocus->Height());
    UpdatePreview();
    return false;
}
