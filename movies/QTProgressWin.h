#pragma once
// The exporter's progress window: a bar in thousandths, a caption, the remaining time and a
// Cancel button that stops the conversion.
//
// Threads: the event loop's thread.

#include <memory>

#include "platform/Framework.h"

class QTProgressWin : public platform::Window {
public:
    std::shared_ptr<platform::ProgressBar> ProgressBar1;
    std::shared_ptr<platform::StaticText> StaticText1, StaticText2;
    std::shared_ptr<platform::PushButton> PushButton1;

    // Set by Cancel (or Escape); never set back.
    bool cancelled = false;

    void PushButton1_Action();

protected:
    void Layout() override;
    void CreateControls() override;
};
