/*
 * Forwards the exporter's three progress events to a QTProgressWin. Open builds it hidden and
 * starts its clock; each percentage update moves the bar and the estimate and handles pending
 * events; close shuts it. The window stays hidden until an update finds more than 4 seconds gone
 * since open.
 */
#include "movies/MyQTMovieExporterMBS.h"

#include <cmath>

using namespace platform;

MyQTMovieExporterMBS::MyQTMovieExporterMBS(const std::string& title, const std::string& caption)
    : m_title(title), m_caption(caption) {
    Progress = 3;
    ProgressOpen = [this] { Event_ProgressOpen(); };
    ProgressClose = [this] { Event_ProgressClose(); };
    ProgressUpdatePercent = [this](double p) { return Event_ProgressUpdatePercent(p); };
}

void MyQTMovieExporterMBS::Event_ProgressOpen() {
    progressWindow = NewWindow<QTProgressWin>();
    progressWindow->Hide();
    progressWindow->SetTitle(m_title);
    progressWindow->StaticText1->SetText(m_caption);
    progressWindow->InitTime();
    // The exporter keeps its own copy of the start ticks to time the 4-second delay.
    time = progressWindow->time;
}

void MyQTMovieExporterMBS::Event_ProgressClose() {
    if (progressWindow) {
        progressWindow->Close();
    }
}

bool MyQTMovieExporterMBS::Event_ProgressUpdatePercent(double p) {
    if (!progressWindow) {
        return false;
    }
    // Short conversions never show a window.
    if (!progressWindow->Visible() && static_cast<double>(Ticks() - time) / 60.0 > 4.0) {
        progressWindow->Show();
    }
    auto& bar = *progressWindow->ProgressBar1;
    // The bar's maximum is 1000, so p = 0.4567 gives 456; updates that floor to the same
    // thousandth touch neither the bar nor the text.
    const int v = static_cast<int>(std::floor(p * bar.Maximum()));
    if (bar.Value() != v) {
        bar.SetValue(v);
        if (p == 0) {
            progressWindow->StaticText2->SetText("Calculating Time");
        } else {
            progressWindow->UpdateTime(p);
        }
    }
    auto* app = TheApplication();
    if (app) {
        // Handling pending events here lets Cancel's click reach the window while the conversion
        // holds the thread.
        app->DoEvents(-1);
    }
    // A quit asked for meanwhile waits for the export: it stops it, as Cancel does.
    return progressWindow->cancelled || (app && app->QuitWaiting());
}
