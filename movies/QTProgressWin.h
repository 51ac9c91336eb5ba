#pragma once
// The exporter's progress window: the progress window in the exporter's design, its bar in
// thousandths and its estimate reading "Calculating Time" until the first progress.
//
// Threads: the event loop's thread.

#include "movies/ProgressWin.h"

class QTProgressWin : public ProgressWin {
public:
    QTProgressWin();
};
