#include "platform/framework/DisplayLoss_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/framework/Application.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/Services.h"
#include "platform/x11/X11Display.h"

namespace platform {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_ending = false;
bool g_lost = false;

// Qt's xcb back end says this when its event processing finds its connection broken, and then
// calls exit(1). Its Xlib I/O error handler says "The X11 connection broke: <why>" instead, from
// inside the Xlib call that found the break, and ends the process with exit(1) right after, while
// the encoder and the sound threads still run: the exit's clean-up pulls their objects away under
// them. So that handler is kept out (WatchForDisplayLoss); should it run all the same, the loss is
// only noted. The program makes no Xlib call on Qt's connection (it talks to it through xcb, which
// has no callbacks); Qt makes a few.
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

void OnBrokenPipe(int) {}

} // namespace

void SurviveBrokenConnections() {
    // Caught rather than ignored: the programs the process starts (a browser for a link) get the
    // default back as they start.
    struct sigaction action {};
    action.sa_handler = OnBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

void WatchForDisplayLoss() {
    if (!g_previous) {
        g_previous = qInstallMessageHandler(OnQtMessage);
    }
    // A break found inside one of Qt's own Xlib calls (a window's title, a cursor from the cursor
    // font, a flush). Once this returns, the call goes on and writes its request through a null
    // pointer (libX11 1.8): the process cannot go on past that call, so it saves and ends inside
    // it (DisplayLoss_p.h says why that is safe).
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        x11::X11Display::WatchForeignConnection(x11->display(), [] {
            QCoreApplication* qapp = QCoreApplication::instance();
            if (qapp && QThread::currentThread() != qapp->thread()) {
                QMetaObject::invokeMethod(
                    qapp, [] { EndForLostDisplay(); }, Qt::QueuedConnection);
                return;
            }
            EndForLostDisplay();
        });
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
