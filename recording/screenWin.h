#pragma once
// The region window: a layer over the whole desktop showing a frozen, dimmed screenshot, on which
// the user chooses, moves and resizes the capture rectangle (Canvas1, the capture rectangle grown
// by a 3-pixel frame on every side), then accepts or cancels. There is one, made on first use and
// afterwards only hidden, so its properties keep their values from one opening to the next.
// Everything here runs on the event loop.

#include <memory>

#include "app/WindowClass.h"
#include "platform/Framework.h"

class Main;

class screenWin : public WindowClass {
public:
    // The region window, made on first use.
    static std::shared_ptr<screenWin> Instance();

    // Controls.
    std::shared_ptr<platform::Canvas> Canvas1;
    std::shared_ptr<platform::ContextualMenu> ContextualMenu1;
    std::shared_ptr<platform::Timer> Timer2, Timer3, CloseTimer;

    // The desktop picture of the latest load, undimmed, with the pointer picture when cursorVis.
    platform::PicturePtr screenpict;
    // What a drag on Canvas1 does: 0 move, 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
    int mode = 0;
    bool btnreturn = false;
    // The rectangle of Canvas1 the opener asks for, and the one "Revert" goes back to.
    int oX = 0, oY = 0, oW = 0, oH = 0;
    bool cursorVis = false;
    bool MonitorVis = false;
    // Opened by the record start: accept hands the region over and starts the recording.
    bool donthide = false;

    // Window events.
    void Event_Deactivate() override;
    void Event_EnableMenuItems() override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_Paint(platform::Graphics&) override {}
    void Event_Close() override;
    void Event_Open() override;
    void AddMenuHandlers() override;

    // Control events.
    void Canvas1_MouseDrag(int x, int y);
    bool Canvas1_MouseDown(int x, int y);
    void ContextualMenu1_Close();
    void ContextualMenu1_Open();
    void ContextualMenu1_Action(const std::string& item);
    void Timer2_Action();
    void Timer3_Action();
    void CloseTimer_Action();

    // Menu handlers; each returns false, so the command counts as not handled.
    bool _EditCopy_Action();
    bool _EditSelectAll_Action();
    bool _EditUndo_Action();
    bool _FileClose_Action();
    bool _FileQuit_Action();

    // Redraws Canvas1 from screenpict at its current place and size.
    void Update();
    // Prepares an opening: covers the desktop, takes the screenshot, places Canvas1 at oX, oY, oW,
    // oH. The opener sets oX..oH, cursorVis and donthide first and shows the window afterwards.
    void load();
    void doCopy();
    void doSelectAll();
    void doUndo();
    void doSave();
    // Take the rectangle, or leave without one; each acts once per opening.
    void accept();
    void Cancel();
    // Ends an opening: the raw keys stop acting and the window hides.
    void doClose();
    // True while the picture export dialog is up: the keys typed there are the dialog's.
    bool SavingPicture() const { return savingPicture_; }

protected:
    void Activate() override;
    void Layout() override;
    void CreateControls() override;

    int lx = 0, ly = 0; // the pointer at the last drag step, or the rubber band's press point

private:
    // Brings the asked rectangle (oX..oH) within what a desktop of that size can show.
    void KeepOnDesktop(int desktopW, int desktopH);
    // The part of screenpict inside the frame; nil when it is empty.
    platform::PicturePtr RegionPicture() const;
    // The monitor window comes back as it was before the opening.
    void MonitorComesBack();
    // The main window comes back (unless hidden on purpose) and the front goes to the program
    // remembered at the opening.
    void ShowMainAndHandBack(Main& main);

    bool answered_ = false;      // accept or Cancel has run in this opening
    bool savingPicture_ = false; // the picture export dialog is up
};
