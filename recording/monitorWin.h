#pragma once
// The capture monitor: a live preview of the frames being recorded. Its close box only hides it
// until the program quits.

#include "app/WindowClass.h"

class monitorWin : public WindowClass {
public:
    // The open window, or a new one.
    static std::shared_ptr<monitorWin> Instance();

    std::shared_ptr<platform::Canvas> Canvas1;

    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Canvas1_Paint(platform::Graphics& g);

protected:
    void Layout() override;
    void CreateControls() override;
};
