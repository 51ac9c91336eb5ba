#include "platform/framework/UserCancelled.h"

#include "platform/framework/Application.h"
#include "platform/framework/Services.h"

namespace platform {

namespace {
constexpr int kEscape = 0x35; // Mac virtual key codes
constexpr int kPeriod = 0x2F;
} // namespace

bool UserCancelled() {
    const Application* app = TheApplication();
    // A long task that polls for a cancel ends at a quit, which waits for it to return.
    if (app && app->QuitWaiting()) {
        return true;
    }
    if (!app || !app->FrontmostMBS()) {
        return false;
    }
    return Keyboard::AsyncKeyDown(kEscape) ||
           (Keyboard::AsyncCommandKey() && Keyboard::AsyncKeyDown(kPeriod));
}

} // namespace platform
