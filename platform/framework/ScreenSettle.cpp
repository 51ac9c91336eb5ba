#include "platform/framework/ScreenSettle.h"

#include <QGuiApplication>
#include <cstring>

#include "platform/framework/X11Services_p.h"

namespace platform {

namespace {
// At least this long, so that a window slow to start its repaint is not taken as done.
constexpr double kMinimumUs = 50'000;
// At most this long: the rest of a recording's timing stays as it is.
constexpr double kMaximumUs = 250'000;

// FNV-1a over the grabbed pixels, a pixel at a time.
std::uint64_t Checksum(const x11::ImageView& v) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < v.height; ++y) {
        const std::uint8_t* p = v.row(y);
        for (int x = 0; x < v.width; ++x, p += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, p, sizeof pixel);
            h = (h ^ pixel) * 1099511628211ull;
        }
    }
    return h;
}
} // namespace

void ScreenSettle::Begin() {
    // The hide requests go out on the toolkit's own connection; the grabs use another one.
    QGuiApplication::sync();
    begun_ = Microseconds();
    looked_ = false;
    lastSum_ = 0;
}

bool ScreenSettle::Settled(int x, int y, int width, int height) {
    const double elapsed = Microseconds() - begun_;
    if (elapsed >= kMaximumUs || !X11() || width <= 0 || height <= 0) {
        return true;
    }
    x11::ImageView v = X11()->grabber.ScreenshotRect(x, y, width, height);
    if (v.empty()) {
        return true;
    }
    const std::uint64_t sum = Checksum(v);
    const bool same = looked_ && sum == lastSum_;
    looked_ = true;
    lastSum_ = sum;
    return same && elapsed >= kMinimumUs;
}

} // namespace platform
