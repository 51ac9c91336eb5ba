#pragma once
// The progress window of the export's frame-by-frame rendering: a bar, a caption, the remaining
// time and a Cancel button that the rendering loop reads between frames.
//
// Threads: the event loop's thread.

#include <cstdint>
#include <memory>

#include "platform/Framework.h"

class ProgressWin : public platform::Window {
public:
    std::shared_ptr<platform::ProgressBar> ProgressBar1;
    std::shared_ptr<platform::StaticText> StaticText1, StaticText2;
    std::shared_ptr<platform::PushButton> PushButton1;

    // Set by Cancel (or Escape); never set back.
    bool cancelled = false;
    // Ticks when InitTime started the estimate.
    std::int64_t time = 0;

    void PushButton1_Action();
    // Writes the remaining time for the fraction done (0 < p <= 1) into StaticText2.
    void UpdateTime(double p);
    void InitTime();

protected:
    void Layout() override;
    void CreateControls() override;
};
