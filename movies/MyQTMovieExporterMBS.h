#pragma once
// The program's movie exporter: its progress events drive a QTProgressWin that appears only
// once a conversion has run for more than 4 seconds, and whose Cancel stops the conversion.
//
// Threads: the event loop's thread; the events come inside ConvertMovieToFile.

#include <cstdint>
#include <memory>
#include <string>

#include "movies/QTProgressWin.h"
#include "platform/QuickTime.h"

class MyQTMovieExporterMBS : public platform::QTMovieExporterMBS {
public:
    // The progress window's title and caption.
    MyQTMovieExporterMBS(const std::string& title, const std::string& caption);

    // Nil until the first ProgressOpen; still the closed window after ProgressClose.
    std::shared_ptr<QTProgressWin> progressWindow;

    virtual void Event_ProgressOpen();
    virtual void Event_ProgressClose();
    // Returns true when the user cancelled.
    virtual bool Event_ProgressUpdatePercent(double p);

private:
    std::string m_title;
    std::string m_caption;
    std::int64_t time = 0;
};
