// The program itself, with test seams that kill the X server at a chosen moment:
//   tw_lost_display <X server pid> segment <n> <encoder delay in ms>
//     each picture waits in the encoder as on a loaded machine, and the server is killed just as
//     the frame pool makes its n-th shared-memory segment (the request that attaches it then finds
//     the connection broken);
//   tw_lost_display <X server pid> shape <n>
//     the server is killed just before the program's n-th query of the shape extension on Qt's
//     own connection, which the query then finds broken: the first is made as a recording starts
//     (the camera frame), before its first frame; a later one when a function key resizes the
//     recorded rectangle, which the first query gives F3 for (a width of 240). When that query
//     returns, the program says so on standard error ("the query on Qt's connection returned"):
//     the program has not ended inside it.
//   tw_lost_display <X server pid> title
//     on SIGUSR1 (sent during a recording), the event loop's next pass kills the server and then
//     gives a window on screen a new title: Qt's own Xlib call (the title's WM_NAME) is the first
//     call to meet the broken connection. The program says on standard error when it sets the
//     title ("a window title is set on Qt's connection") and, should the call return, that it did
//     ("the window title call returned").

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "app/Quorvane_Module.h"
#include "app/Startup.h"
#include "movie/internal/RecordingEncoder.h"
#include "platform/Framework.h"
#include "platform/x11/detail/FramePool.h"
#include "recording/ActionClass.h"

#include <xcb/xcb.h>

namespace {
pid_t g_server = 0;
int g_shapeQuery = 0; // the query to kill the server at; 0: none

// Whether the process has ended (gone, or a zombie its parent has not reaped yet).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}

void KillServer() {
    ::kill(g_server, SIGKILL);
    for (int i = 0; i < 200 && !Ended(g_server); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

xcb_connection_t* QtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the code at `address` is the program's own, not a library's (xcb asks for extensions
// of its own too).
bool OwnCode(const void* address) {
    Dl_info caller{}, program{};
    return ::dladdr(address, &caller) && ::dladdr(reinterpret_cast<const void*>(&KillServer), &program) &&
           caller.dli_fbase == program.dli_fbase;
}
} // namespace

// Stand in front of xcb's own for the whole process, and hand every call on to them.
namespace {
bool g_queryAfterKill = false; // the query sent to the killed server awaits its reply
}

extern "C" xcb_query_extension_cookie_t xcb_query_extension(xcb_connection_t* connection, uint16_t length,
                                                            const char* name) {
    using Real = xcb_query_extension_cookie_t (*)(xcb_connection_t*, uint16_t, const char*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "xcb_query_extension"));
    static int queries = 0;
    if (g_shapeQuery == 0 || std::string(name, length) != "SHAPE" || connection != QtConnection() ||
        !OwnCode(__builtin_return_address(0))) {
        return real(connection, length, name);
    }
    if (++queries == 1) {
        ActionClass& f3 = *Quorvane_Module::KeyActions[3];
        f3.isActive[1] = true;
        f3.value[1] = 240;
    }
    if (queries != g_shapeQuery) {
        return real(connection, length, name);
    }
    KillServer();
    g_queryAfterKill = true;
    return real(connection, length, name);
}

extern "C" xcb_query_extension_reply_t* xcb_query_extension_reply(xcb_connection_t* connection,
                                                                  xcb_query_extension_cookie_t cookie,
                                                                  xcb_generic_error_t** error) {
    using Real = xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_query_extension_cookie_t,
                                                  xcb_generic_error_t**);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "xcb_query_extension_reply"));
    xcb_query_extension_reply_t* reply = real(connection, cookie, error);
    if (g_queryAfterKill && connection == QtConnection() && OwnCode(__builtin_return_address(0))) {
        g_queryAfterKill = false;
        std::fprintf(stderr, "tw_lost_display: the query on Qt's connection returned\n");
    }
    return reply;
}

namespace {
volatile std::sig_atomic_t g_titleAsked = 0;

void AskForTitle(int) {
    g_titleAsked = 1;
}

// Watches, from the event loop, for SIGUSR1; then kills the server and sets a title with no
// return to the event loop in between, which would find the break first. Before the kill, a
// request through xcb takes the connection's socket back from Xlib, as any request of Qt's or the
// program's through xcb does: a title set while Xlib still holds it (after the title of the last
// window made, with no xcb request since) only adds its request to Xlib's buffer, and the event
// loop meets the break instead.
void SetTitleOnSignal() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (!g_titleAsked) {
            return;
        }
        timer->stop();
        QWindow* shown = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->handle()) {
                shown = w;
                break;
            }
        }
        if (!shown) {
            std::fprintf(stderr, "tw_lost_display: no window on screen to give a title\n");
            return;
        }
        xcb_connection_t* connection = QtConnection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        KillServer();
        std::fprintf(stderr, "tw_lost_display: a window title is set on Qt's connection\n");
        shown->setTitle(shown->title() + QStringLiteral(" (retitled)"));
        std::fprintf(stderr, "tw_lost_display: the window title call returned\n");
    });
    timer->start(20);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    g_server = static_cast<pid_t>(std::atol(argv[1]));
    const std::string where = argv[2];
    const int n = argc > 3 ? std::atoi(argv[3]) : 0;
    if (where == "segment" && argc == 5) {
        tillowen::movie::RecordingEncoder::SetPictureDelayForTest(
            std::chrono::milliseconds(std::atol(argv[4])));
        platform::x11::FramePool::SetBeforeSegmentHookForTest([n](std::size_t segment) {
            if (segment == static_cast<std::size_t>(n)) {
                KillServer();
            }
        });
    } else if (where == "shape" && argc == 4) {
        g_shapeQuery = n;
    } else if (where == "title" && argc == 3) {
        ::signal(SIGUSR1, AskForTitle);
    } else {
        return 2;
    }
    int args = 1;
    platform::Runtime runtime(args, argv, "Tillowen");
    if (where == "title") {
        SetTitleOnSignal();
    }
    initialize();
    int rc = runtime.Run(_Startup);
    finalize();
    return rc;
}
