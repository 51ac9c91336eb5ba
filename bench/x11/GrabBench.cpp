// Cost of screen grabs on $DISPLAY: per call (first, median, 95th percentile) for a rectangle of
// up to 1920x1080, through shared memory read in place, shared memory copied into a caller's
// buffer, and XGetImage; then the process CPU time of grabbing at 30 frames a second for a while,
// to set beside other capture programs doing the same.
//   x11_grab_bench            per-call figures
//   x11_grab_bench fps <s>    grabbing at 30 fps for s seconds

#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/X11Display.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform::x11;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times `calls` calls of `grab`; prints first, median and p95 in milliseconds.
void timeCalls(const char* label, int calls, const std::function<std::uint64_t()>& grab) {
    std::vector<double> ms;
    std::uint64_t sink = 0;
    for (int i = 0; i < calls; ++i) {
        auto start = Clock::now();
        sink += grab();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    double first = ms.front();
    std::sort(ms.begin() + 1, ms.end());
    double median = ms[1 + (ms.size() - 1) / 2];
    double p95 = ms[1 + (ms.size() - 1) * 95 / 100];
    std::printf("%-34s first %7.2f ms   median %7.3f ms   p95 %7.3f ms   (%d calls, %llu)\n", label, first,
                median, p95, calls, static_cast<unsigned long long>(sink % 10));
}

// 30 frames a second, each read in place, as a recording would.
void grabAtThirtyFps(ScreenGrabber& grabber, int w, int h, double seconds) {
    const auto period = std::chrono::microseconds(33333);
    const int frames = static_cast<int>(seconds * 30);
    double cpuStart = cpuSeconds();
    auto wallStart = Clock::now();
    auto next = wallStart;
    std::uint64_t sink = 0;
    for (int i = 0; i < frames; ++i) {
        auto view = grabber.ScreenshotRect(0, 0, w, h);
        sink += view.row(i % h)[0];
        next += period;
        std::this_thread::sleep_until(next);
    }
    double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    double cpu = cpuSeconds() - cpuStart;
    std::printf(
        "x11_grab_bench 30 fps for %.1f s: %d grabs, process CPU %.3f s = %.2f %% of one core (%llu)\n", wall,
        frames, cpu, 100.0 * cpu / wall, static_cast<unsigned long long>(sink % 10));
}

} // namespace

int main(int argc, char** argv) {
    X11Display display;
    const int w = std::min(1920, display.RootWidth());
    const int h = std::min(1080, display.RootHeight());
    ScreenGrabber shm(display, ScreenGrabber::Method::SharedMemory);
    if (argc > 2 && std::string(argv[1]) == "fps") {
        grabAtThirtyFps(shm, w, h, std::atof(argv[2]));
        return 0;
    }
    std::printf("display %s, root %dx%d, grabbing %dx%d\n", display.Name().c_str(), display.RootWidth(),
                display.RootHeight(), w, h);
    // Touch one byte per row, as a reader of the view at least would.
    timeCalls("ScreenshotRect (SHM, in place)", 300, [&] {
        auto view = shm.ScreenshotRect(0, 0, w, h);
        std::uint64_t sum = 0;
        for (int y = 0; y < view.height; ++y) {
            sum += view.row(y)[0];
        }
        return sum;
    });
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4);
    timeCalls("ScreenshotRectInto (SHM, 1 copy)", 300, [&] {
        shm.ScreenshotRectInto(0, 0, w, h, frame.data(), w * 4);
        return frame[frame.size() / 2];
    });
    timeCalls("ScreenshotRect half off screen", 300, [&] {
        auto view = shm.ScreenshotRect(w / 2, h / 2, w, h);
        return view.row(0)[0];
    });
    ScreenGrabber plain(display, ScreenGrabber::Method::GetImage);
    timeCalls("ScreenshotRect (XGetImage)", 30, [&] {
        auto view = plain.ScreenshotRect(0, 0, w, h);
        return view.row(h / 2)[0];
    });

    return 0;
}
