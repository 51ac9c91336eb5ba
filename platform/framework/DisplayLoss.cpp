#include "platform/framework/DisplayLoss_p.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <cstdio>
#include <unistd.h>

#include "platform/framework/Application.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/Services.h"

namespace platform {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_ending = false;
bool g_lost = false;

// Qt's xcb back end says this when its event processing finds its connection broken, and then
// calls exit(1). Its Xlib I/O error handler says "The X11 connection broke: <why>" instead, from
// inside the Xlib call that found the break, and Xlib ends the process after it. The program makes
// no Xlib call on Qt's connection (it talks to it through xcb, which has no callbacks); Qt makes
// a few (cursor themes, OpenGL). No save runs inside that call: the loss is only noted there.
bool SaysConnectionBroke(QtMsgType type, const QString& text) {
    return type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"));
}
bool FromEventProcessing(const QString& text) {
    return text.contains(QLatin1String("Did the X11 server die?"));
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous) {
        g_previous(type, context, text);
    }
    QCoreApplication* qapp = QCoreApplication::instance();
    if (!SaysConnectionBroke(type, text) || !qapp || QThread::currentThread() != qapp->thread()) {
        return;
    }
    if (FromEventProcessing(text)) {
        EndForLostDisplay();
    } else {
        NoteDisplayLost();
    }
}

} // namespace

void WatchForDisplayLoss() {
    if (!g_previous) {
        g_previous = qInstallMessageHandler(OnQtMessage);
    }
}

void NoteDisplayLost() {
    if (g_lost) {
        return;
    }
    g_lost = true;
    QCoreApplication* qapp = QCoreApplication::instance();
    if (!qapp) {
        EndForLostDisplay(); // no event loop, so no work of the program under way either
        return;
    }
    QMetaObject::invokeMethod(
        qapp, [] { EndForLostDisplay(); }, Qt::QueuedConnection);
}

bool DisplayLost() {
    return g_lost;
}

void EndForLostDisplay() {
    g_lost = true;
    if (g_ending) {
        return;
    }
    g_ending = true;
    ReportFailure("the connection to the X display broke", "ending");
    if (Application* app = TheApplication()) {
        Dispatch([app] { app->Event_DisplayLost(); });
    }
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace platform
