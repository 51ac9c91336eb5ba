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

    // Hides the window for a while (the region window is up, a movie window is being made),
    // remembering whether it was shown; a second call before ComeBack keeps the first answer.
    void HideForAWhile();
    // Ends the while: the window is shown again when it was shown before, without taking the
    // keyboard focus (the program must not come to the front during a recording, nor take the
    // keys from a new movie window).
    void ComeBack();

protected:
    void Layout() override;
    void CreateControls() override;

private:
    bool away_ = false;     // hidden for a while
    bool wasShown_ = false; // ... and shown before it
};
