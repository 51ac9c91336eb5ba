/*
 * Builds the main window and wires each control's Action, Open or Change callback to a member
 * handler, then handles the window events and the simple controls that stand apart from the
 * recording road. Layout sets the frame and CreateControls places every control and timer.
 * Event_Open then collapses and positions the window, builds the pointer picture and the
 * compressor lists, and sets up the sound grabber. The three timers start in the modes set here:
 * RecordTimer and Timer3 off (mode 0), and Timer2 repeating (mode 2) as the key poll.
 */
#include "recording/Main.h"

#include "app/App.h"
#include "app/CaptureModule.h"
#include "app/Menu.h"
#include "app/Quorvane_Module.h"
#include "app/Resources.h"

using namespace platform;

std::shared_ptr<Main> Main::Instance() {
    return ImplicitInstance<Main>();
}

// The design height of 448 reaches the bottom of Separator3 (top 444, height 4), but Event_Open
// immediately shrinks the window to its collapsed height.
void Main::Layout() {
    WindowDesign d;
    d.Title = "Tillowen";
    d.Width = 246;
    d.Height = 448;
    d.Frame = WindowFrame::GlobalFloating;
    d.CloseBox = true;
    d.MinimizeBox = true;
    d.ZoomBox = true;
    d.Resizable = false;
    d.HasBackColor = true;
    d.BackColor = RGB(150, 150, 150);
    d.Visible = true;
    d.MenuBar = Menu::Instance();
    ApplyDesign(d);
}

void Main::CreateControls() {
    PushButton1 = AddControl<PushButton>("PushButton1");
    PushButton1->SetBounds(35, 18, 76, 20);
    PushButton1->SetCaption("Record");
    PushButton1->SetHelpTag("Start/Stop Record");
    PushButton1->Action = [this] { PushButton1_Action(); };

    EditField2 = AddControl<rEditField>("EditField2");
    EditField2->SetBounds(137, 70, 80, 22);
    // The default capture size of 800 by 600 is held only as text; StartRecord and DoRecord read
    // it back with Val.
    EditField2->SetText("800");
    EditField2->SetHelpTag("Movie Dimensions");
    EditField2->Open = [this] { EditField2_Open(); };

    EditField3 = AddControl<rEditField>("EditField3");
    EditField3->SetBounds(137, 99, 80, 22);
    EditField3->SetText("600");
    EditField3->SetHelpTag("Movie Dimensions");

    StaticText2 = AddControl<StaticText>("StaticText2");
    StaticText2->SetBounds(22, 71, 107, 20);
    StaticText2->SetText("Capture Width:");
    StaticText2->SetHelpTag("Movie Dimensions");

    StaticText3 = AddControl<StaticText>("StaticText3");
    StaticText3->SetBounds(22, 101, 111, 20);
    StaticText3->SetText("Capture Height:");
    StaticText3->SetHelpTag("Movie Dimensions");

    Separator1 = AddControl<Separator>("Separator1");
    Separator1->SetBounds(1, 56, 244, 4);
    Separator1->LockRight = true;

    // Left off here; DoRecord arms it in mode 2 when a recording starts, and Event_Close treats a
    // nonzero mode as a recording under way.
    RecordTimer = AddTimer("RecordTimer");
    RecordTimer->SetPeriod(1);
    RecordTimer->SetMode(0);
    RecordTimer->Action = [this] { RecordTimer_Action(); };

    CheckBox1 = AddControl<CheckBox>("CheckBox1");
    CheckBox1->SetBounds(19, 150, 152, 20);
    CheckBox1->SetCaption("Show Date/Time");
    CheckBox1->SetHelpTag("Check to include the date and time");

    Separator2 = AddControl<Separator>("Separator2");
    Separator2->SetBounds(1, 138, 244, 4);
    Separator2->LockRight = true;

    StaticText4 = AddControl<StaticText>("StaticText4");
    StaticText4->SetBounds(24, 240, 79, 20);
    StaticText4->SetText("Camera:");
    StaticText4->SetHelpTag("Camera Type");

    PopupMenu1 = AddControl<PopupMenu>("PopupMenu1");
    PopupMenu1->SetBounds(111, 240, 96, 20);
    for (const char* row : {"Fixed", "Smooth Pan", "Auto Pan", "Scroll"}) {
        PopupMenu1->AddRow(row);
    }
    PopupMenu1->SetHelpTag("Camera Type");
    PopupMenu1->Open = [this] { PopupMenu1_Open(); };
    PopupMenu1->Change = [this] { PopupMenu1_Change(); };

    PushButton2 = AddControl<PushButton>("PushButton2");
    PushButton2->SetTextSize(12);
    PushButton2->SetBounds(126, 316, 99, 20);
    PushButton2->SetCaption("Set Region...");
    PushButton2->SetHelpTag("Set size/position to record");
    // Starts disabled; PopupMenu1_Change enables it only while the first row, "Fixed", is chosen.
    PushButton2->SetEnabled(false);
    PushButton2->Action = [this] { PushButton2_Action(); };

    PushButton3 = AddControl<PushButton>("PushButton3");
    PushButton3->SetTextSize(12);
    PushButton3->SetBounds(59, 377, 129, 20);
    PushButton3->SetCaption("Stop/Start Keys...");
    PushButton3->SetHelpTag("Set the keys to start or stop recording.");
    PushButton3->Action = [this] { PushButton3_Action(); };

    PushButton4 = AddControl<PushButton>("PushButton4");
    PushButton4->SetTextSize(12);
    PushButton4->SetBounds(59, 408, 129, 20);
    PushButton4->SetCaption("Action Keys...");
    PushButton4->SetHelpTag("Set function keys to change settings during record.");
    PushButton4->Action = [this] { PushButton4_Action(); };

    // The 25 ms repeating poll for the start combination and for windows dragged off the desktop.
    // DoRecord turns it off while recording, and StartFailed, the failing stop and Timer3_Action
    // turn it back on.
    Timer2 = AddTimer("Timer2");
    Timer2->SetPeriod(25);
    Timer2->SetMode(2);
    Timer2->Action = [this] { Timer2_Action(); };

    DisclosureTriangle1 = AddControl<DisclosureTriangle>("DisclosureTriangle1");
    DisclosureTriangle1->SetBounds(8, 353, 12, 12);
    DisclosureTriangle1->SetHelpTag("Click to show/hide more options");
    DisclosureTriangle1->Action = [this] { DisclosureTriangle1_Action(); };

    StaticText5 = AddControl<StaticText>("StaticText5");
    StaticText5->SetBounds(26, 349, 100, 20);
    StaticText5->SetText("Advanced:");

    Separator4 = AddControl<Separator>("Separator4");
    Separator4->SetBounds(1, 343, 244, 4);
    Separator4->LockRight = true;

    PushButton5 = AddControl<PushButton>("PushButton5");
    PushButton5->SetTextSize(12);
    PushButton5->SetBounds(20, 316, 99, 20);
    PushButton5->SetCaption("Save Folder...");
    PushButton5->SetHelpTag("Set save folder");
    PushButton5->Action = [this] { PushButton5_Action(); };

    Separator3 = AddControl<Separator>("Separator3");
    Separator3->SetBounds(1, 444, 244, 4);
    Separator3->LockRight = true;

    // Off until StopRecord arms it once for 500 ms to open the finished movie; Timer3_Action turns
    // it off again.
    Timer3 = AddTimer("Timer3");
    Timer3->SetPeriod(500);
    Timer3->SetMode(0);
    Timer3->Action = [this] { Timer3_Action(); };

    CheckBox4 = AddControl<CheckBox>("CheckBox4");
    CheckBox4->SetBounds(19, 201, 116, 20);
    CheckBox4->SetCaption("Record Audio");
    CheckBox4->SetHelpTag("Check to record with audio");
    CheckBox4->SetValue(true);
    CheckBox4->Open = [this] { CheckBox4_Open(); };
    CheckBox4->Action = [this] { CheckBox4_Action(); };

    BevelButton1 = AddControl<BevelButton>("BevelButton1");
    BevelButton1->SetTextFont("Geneva");
    BevelButton1->SetTextSize(10);
    BevelButton1->SetBounds(140, 202, 71, 18);
    BevelButton1->SetCaption("Settings...");
    BevelButton1->SetHelpTag("Show audio record settings");
    BevelButton1->Open = [this] { BevelButton1_Open(); };
    BevelButton1->Action = [this] { BevelButton1_Action(); };

    CheckBox5 = AddControl<CheckBox>("CheckBox5");
    CheckBox5->SetBounds(19, 175, 116, 20);
    CheckBox5->SetCaption("Show Cursor");
    CheckBox5->SetHelpTag("Check to show the cursor during the record");
    CheckBox5->SetValue(true);

    Separator6 = AddControl<Separator>("Separator6");
    Separator6->SetBounds(1, 230, 244, 4);
    Separator6->LockRight = true;

    StaticText6 = AddControl<StaticText>("StaticText6");
    StaticText6->SetBounds(23, 268, 78, 20);
    StaticText6->SetText("Cursor:");
    StaticText6->SetHelpTag("Camera Type");

    PushButton6 = AddControl<PushButton>("PushButton6");
    PushButton6->SetBounds(111, 268, 96, 20);
    PushButton6->SetCaption("Select...");
    PushButton6->Action = [this] { PushButton6_Action(); };

    Separator7 = AddControl<Separator>("Separator7");
    Separator7->SetBounds(1, 306, 244, 4);
    Separator7->LockRight = true;

    PushButton7 = AddControl<PushButton>("PushButton7");
    PushButton7->SetBounds(126, 18, 85, 20);
    PushButton7->SetCaption("Options...");
    PushButton7->SetHelpTag("Start/Stop Record");
    PushButton7->Action = [this] { PushButton7_Action(); };
}

void Main::AddMenuHandlers() {
    AddMenuHandler("WindowMinimize", [this] { return _WindowMinimize_Action(); });
}

// Minimize collapses the window with SetCollapsedMBS rather than through the menu's default
// action.
bool Main::_WindowMinimize_Action() {
    SetCollapsedMBS(true);
    return false;
}

void Main::Event_Close() {
    // Quitting while frames are recorded keeps the movie: it is stopped and committed first.
    if (RecordTimer->Mode() != 0) {
        // The timer goes off before StopRecord so that no further tick can add a frame while the
        // movie is committed.
        RecordTimer->SetMode(0);
        StopRecord();
    }
}

// Returning true cancels the close. A quit always proceeds; otherwise the window never closes, and
// it hides (flagging hideGlobalFloating) only while the application is not frontmost.
bool Main::Event_CancelClose(bool appQuitting) {
    if (appQuitting) {
        return false;
    }
    if (!App().FrontmostMBS()) {
        App().hideGlobalFloating = true;
        Hide();
    }
    return true;
}

void Main::Event_Open() {
    // Collapsed height: Separator4's top plus 29, so 343 + 29 = 372, which ends just below the
    // "Advanced:" row (349 + 20 = 369).
    SetHeight(Separator4->Top() + 29);
    // Places the window 12 pixels in from the right edge: on a 1440-wide screen its left is 1440 -
    // (246 + 12) = 1182.
    SetLeft(Quorvane_Module::ScreenWidth() - (Width() + 12));
    SetTop(MenuBarHeightMBS() + 24);
    if (auto pic = Resources::CursorPic()) {
        // Only a blank picture of the cursor resource's size is made here; the resource is drawn
        // into it after the compressor list is built.
        MousePic = std::make_shared<Picture>(pic->Width(), pic->Height());
    }
    // The default compressor code; OfferedCompressor swaps it for the first listed one when no
    // installed compressor has this code.
    Compression = "mjpa";
    QTComponentInformationMBS components;
    // compressionTypes and compressionNames grow together, so the same index names one compressor
    // in both.
    while (components.NextComponentOfType("imco")) {
        compressionTypes.push_back(components.SubType());
        compressionNames.push_back(components.Name());
    }
    if (MousePic) {
        MousePic->Graphics().DrawPicture(Need(Resources::CursorPic()), 0, 0);
        if (auto mask = Resources::CursorMask()) {
            // The cursor mask goes into the picture's own mask, so only the pointer's shape is
            // drawn onto frames.
            Need(MousePic->Mask(true)).Graphics().DrawPicture(*mask, 0, 0);
        }
    }
    // Holding Option while the window opens discards the saved capture settings.
    if (Keyboard::AsyncOptionKey()) {
        CaptureModule::CaptureSettings = "";
    }
    SetUpSoundGrabber();
}

void Main::EditField2_Open() {
    EditField2->SetFocus();
}

void Main::PopupMenu1_Open() {
    PopupMenu1->SetListIndex(0);
}

void Main::PopupMenu1_Change() {
    // Any camera other than "Fixed" follows the pointer, so a fixed region to set is offered only
    // for index 0.
    PushButton2->SetEnabled(PopupMenu1->ListIndex() == 0);
}

void Main::DisclosureTriangle1_Action() {
    // Toggles between the expanded height (Separator3's top, 444) and the collapsed 372; any other
    // height, such as the design's 448, expands.
    if (Height() == Separator3->Top()) {
        SetHeight(Separator4->Top() + 29);
    } else {
        SetHeight(Separator3->Top());
    }
}

void Main::PushButton5_Action() {
    // The application is brought to the front before the folder dialog; a cancelled dialog yields
    // nothing and the old folder stays.
    Quorvane_Module::Activate();
    if (auto folder = SelectFolder(Quorvane_Module::SaveFolder)) {
        Quorvane_Module::SaveFolder = folder;
    }
}
