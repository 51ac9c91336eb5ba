#pragma once
// A progress window: a bar, a caption, the remaining time and a Cancel button that the task reads
// between its steps. Two designs: the export's frame-by-frame rendering (this class) and the
// exporter's conversion (QTProgressWin), which differ only in where the controls sit and in the
// estimate's first text.
//
// Threads: the event loop's thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Framework.h"

class ProgressWin : public platform::Window {
public:
    ProgressWin();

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

    struct Rect {
        int left, top, width, height;
    };
    // Where a design puts the controls (the window is `width` x 92) and the estimate's first text.
    // The windows cannot be resized, so the edge locks are the designs' and move nothing.
    struct Design {
        int width;
        Rect bar, caption, estimate, button;
        bool estimateLockedLeft; // besides the right edge
        bool buttonLockedRight;  // instead of the left edge
        std::string estimateText;
    };

protected:
    explicit ProgressWin(const Design& design);

    void Layout() override;
    void CreateControls() override;

private:
    Design design_;
};
