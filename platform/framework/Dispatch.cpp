/*
 * Handlers run with every exception caught: each kind becomes a RuntimeException and goes to the
 * application's handler, and an error left unhandled is printed to stderr and ends the event loop
 * with code 1.
 */
#include "platform/framework/Dispatch.h"

#include <QCoreApplication>
#include <cstdio>

#include "platform/framework/Application.h"
#include "platform/framework/RuntimeException.h"

namespace platform {

namespace {
void Unhandled(const RuntimeException& error) {
    bool handled = false;
    if (Application* app = TheApplication()) {
        // A throw from the application's own handler counts as unhandled, so nothing escapes into
        // the event loop.
        try {
            handled = app->Event_UnhandledException(error);
        } catch (...) {
            handled = false;
        }
    }
    if (!handled) {
        std::fprintf(stderr, "tillowen: unhandled error: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}
} // namespace

void Dispatch(const std::function<void()>& handler) {
    if (!handler) {
        return;
    }
    try {
        handler();
    } catch (const RuntimeException& e) {
        Unhandled(e);
    } catch (const std::exception& e) {
        Unhandled(RuntimeException(e.what()));
    } catch (...) {
        Unhandled(RuntimeException("unknown error"));
    }
}

} // namespace platform
