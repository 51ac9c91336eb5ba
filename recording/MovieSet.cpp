/*
 * A modal capture-settings dialog: Main fills its slider, rate field, fit check box and size
 * fields, shows it, and on OK reads them back into its own settings before closing it. The
 * compression menu fills itself on opening from Main's parallel name and code lists. Row i stands
 * for code i, which is how Main maps the chosen row back to a code. OK and Cancel both only hide
 * the window; the OK flag tells Main whether to apply the values.
 */
#include "recording/MovieSet.h"

#include "platform/framework/WindowFocus.h"
#include "recording/Main.h"

using namespace platform;

std::shared_ptr<MovieSet> MovieSet::Instance() {
    return ImplicitInstance<MovieSet>();
}

void MovieSet::Layout() {
    WindowDesign d;
    d.Title = "Capture Settings";
    d.Width = 276;
    d.Height = 252;
    d.Frame = WindowFrame::ModalDialog;
    d.CloseBox = false;
    d.MinimizeBox = false;
    d.ZoomBox = false;
    d.Resizable = false;
    d.Placement = WindowPlacement::MainScreenCentered;
    d.Visible = false; // the opener shows it modally once it is filled
    ApplyDesign(d);
}

void MovieSet::CreateControls() {
    // Made in the order the Tab key goes through them.
    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(192, 221, 71, 20);
    PushButton1->SetCaption("OK");
    PushButton1->SetDefault(true);
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetBounds(111, 221, 71, 20);
    PushButton2->SetCaption("Cancel");
    PushButton2->SetCancel(true);
    PushButton2->Action = [this] { PushButton2_Action(); };

    PopupMenu1 = AddControl<PopupMenu>("PopupMenu1");
    PopupMenu1->SetBounds(128, 19, 129, 20);
    PopupMenu1->Open = [this] { PopupMenu1_Open(); };

    Slider1 = AddControl<Slider>("Slider1");
    Slider1->SetBounds(128, 62, 85, 16);
    // Range 0 to 100 in steps of 1, starting at 75 to match the "75%" that QualityText shows
    // before any change.
    Slider1->SetRange(0, 100);
    Slider1->SetValue(75);
    Slider1->SetLineStep(1);
    Slider1->SetPageStep(1);
    Slider1->ValueChanged = [this] { Slider1_ValueChanged(); };

    const std::string rateTag = "Maximum number of frames to record if the computer can handle it";
    EditField1 = AddControl<rEditField>("EditField1");
    EditField1->SetBounds(128, 89, 52, 22);
    EditField1->SetText("30");
    // Two characters at most, so a typed rate tops out at 99; Main keeps its old rate unless this
    // text differs from what it put in.
    EditField1->SetLimitText(2);
    EditField1->SetHelpTag(rateTag);

    CheckBox1 = AddControl<CheckBox>("CheckBox1");
    CheckBox1->SetBounds(29, 130, 117, 20);
    CheckBox1->SetCaption("Fit Movie into:");
    CheckBox1->SetValue(true);
    CheckBox1->Action = [this] { CheckBox1_Action(); };

    EditField2 = AddControl<rEditField>("EditField2");
    EditField2->SetBounds(205, 130, 52, 22);
    EditField2->SetText("640");
    EditField2->SetHelpTag("Movie Dimensions");

    EditField3 = AddControl<rEditField>("EditField3");
    EditField3->SetBounds(205, 162, 52, 22);
    EditField3->SetText("480");
    EditField3->SetHelpTag("Movie Dimensions");

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(29, 20, 96, 16);
    StaticText2->SetText("Compression:");

    StaticText8 = AddControl<StaticText>("StaticText8");
    StaticText8->SetBounds(29, 55, 60, 20);
    StaticText8->SetText("Quality:");

    QualityText = AddControl<StaticText>("QualityText");
    QualityText->SetBounds(218, 55, 39, 20);
    QualityText->SetText("75%");
    QualityText->SetAlignment(3);

    StaticText9 = AddControl<StaticText>("StaticText9");
    StaticText9->SetBounds(29, 89, 80, 20);
    StaticText9->SetText("Frame Rate:");
    StaticText9->SetHelpTag(rateTag);

    StaticText3 = AddControl<StaticText>("StaticText3");
    StaticText3->SetBounds(158, 130, 35, 20);
    StaticText3->SetText("Width:");
    StaticText3->SetHelpTag("Movie Dimensions");

    StaticText4 = AddControl<StaticText>("StaticText4");
    StaticText4->SetBounds(158, 160, 35, 20);
    StaticText4->SetText("Height:");
    StaticText4->SetHelpTag("Movie Dimensions");

    Separator1 = AddControl<Separator>("Separator1");
    Separator1->SetBounds(111, 202, 152, 7);

    // These three follow the bottom edge instead of the top, keeping the buttons and separator
    // below the other controls.
    for (const auto& c :
         std::initializer_list<Control*>{Separator1.get(), PushButton1.get(), PushButton2.get()}) {
        c->LockTop = false;
        c->LockBottom = true;
    }
}

void MovieSet::PushButton1_Action() {
    // Hiding rather than closing keeps the controls alive for Main to read after ShowModal
    // returns; Main closes the window itself.
    btnreturned = true;
    Hide();
}

void MovieSet::PushButton2_Action() {
    // Leaves btnreturned untouched, so Main applies only when the flag was set by OK.
    Hide();
}

// Adds one row per name and picks the row whose code equals Main's current one; with several equal
// codes the last wins. E.g. codes {x, y} with Compression y gives row 1. With no names at all the
// index stays -1.
void MovieSet::PopupMenu1_Open() {
    const auto main = Main::Instance();
    const auto& names = main->compressionNames;
    const auto& types = main->compressionTypes;
    int selected = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        PopupMenu1->AddRow(names[i]);
        // The bounds check keeps a names list longer than the codes list from reading past the
        // codes.
        if (i < types.size() && types[i] == main->Compression) {
            selected = static_cast<int>(i);
        }
    }
    // With no code matching, the first row stays chosen, as the design has it.
    if (selected < 0 && PopupMenu1->ListCount() > 0) {
        selected = 0;
    }
    PopupMenu1->SetListIndex(selected);
}

void MovieSet::Slider1_ValueChanged() {
    // Keeps the label in step with the slider, e.g. 42 becomes "42%".
    QualityText->SetText(Str(Slider1->Value()) + "%");
}

// The size fields and their labels go on and off together with the fit check box.
void MovieSet::CheckBox1_Action() {
    const bool on = CheckBox1->Value();
    EditField2->SetEnabled(on);
    EditField3->SetEnabled(on);
    StaticText3->SetEnabled(on);
    StaticText4->SetEnabled(on);
}

// A click on the window background takes focus from any control; false leaves the click unclaimed.
bool MovieSet::Event_MouseDown(int, int) {
    ClearControlFocus(*this);
    return false;
}
