/*
 * Asks the X server, over Qt's own xcb connection, whether an extension is present and returns its
 * major opcode, or 0.
 */
#include "platform/framework/XcbExtension_p.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

std::uint8_t XcbExtensionOpcode(const char* name) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // No application, or a platform other than X11, gives no connection and so 0.
    if (!connection) {
        return 0;
    }
    const auto cookie = xcb_query_extension(connection, static_cast<std::uint16_t>(std::strlen(name)), name);
    // The reply is malloc'd by xcb and freed through the unique_ptr on every path.
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present ? reply->major_opcode : 0;
}

} // namespace platform
