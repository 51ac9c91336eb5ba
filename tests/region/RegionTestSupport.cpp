/*
 * Supports the region tests on an X11 display driven through xdotool. Pictures of a known,
 * position-dependent colour pattern are put on screen, and screenshots are checked against it. A
 * screenWin is opened at a given place and size, and the helpers wait until it holds focus. A
 * separate xmessage process stands in for another program: it is started in the constructor and
 * killed in the destructor. Its window is searched by pid and exact title, and its queries give
 * false or 0 once it failed to start or has ended. The colour helpers compare pixels per channel
 * within a tolerance and compute dimmed values.
 */
#include "RegionTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "platform/PluginKit.h"
#include "recording/screenWin.h"
#include "tests/support/CommandOutput.h"

namespace regiontest {

// The arguments go unquoted through the shell. The result is true only for exit status 0.
bool Xdo(const std::string& args) {
    return std::system(("xdotool " + args).c_str()) == 0;
}

// The colour depends on absolute screen coordinates and wraps every 256 pixels, so any screenshot
// point can be checked. For example, (300,40) gives RGB(44,40,100).
platform::Color PatternColor(int x, int y) {
    return platform::RGB(x & 255, y & 255, 100);
}

std::unique_ptr<QWidget> ShowPattern(int x, int y, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // ORs in an opaque top byte, because Format_RGB32 pixels are 0xffRRGGBB.
            image.setPixel(px, py, 0xFF000000u | PatternColor(x + px, y + py));
        }
    }
    auto label = std::make_unique<QLabel>();
    // Bypassing the window manager places the frameless window at exactly the given geometry.
    label->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(x, y, width, height);
    label->show();
    // The probe point lies inside the window: centred horizontally and a third of the way down.
    // The label is returned whether or not WaitFor saw the pattern. Destroying it removes the
    // window.
    int cx = x + width / 2, cy = y + height / 3;
    WaitFor([&] {
        auto shot = platform::ScreenshotRectMBS(cx, cy, 1, 1);
        return shot && shot->Pixel(0, 0) == PatternColor(cx, cy);
    });
    return label;
}

bool RegionHasFocus(screenWin& region) {
    QWidget* active = QApplication::activeWindow();
    // Compares the native id of Qt's active window with the region's handle, so focus on any other
    // window of the test does not count.
    return active && region.Visible() && static_cast<std::uint64_t>(active->winId()) == region.Handle();
}

bool OpenRegion(screenWin& region, int oX, int oY, int oW, int oH) {
    region.oX = oX;
    region.oY = oY;
    region.oW = oW;
    region.oH = oH;
    region.load();
    region.Show();
    // The result is only whether the region was visible and held focus before WaitFor gave up.
    return WaitFor([&] { return RegionHasFocus(region); });
}

OtherProgram::OtherProgram(const std::string& title, int x) : title_(title) {
    // Its window is found by its title: xmessage names no process on it.
    process_.start("xmessage", {"-title", QString::fromStdString(title), "-geometry",
                                QString("+%1+200").arg(x), "-default", "okay", "another program"});
    // Records whether xmessage started within 3 seconds. Every query below checks this.
    started_ = process_.waitForStarted(3000);
}

OtherProgram::~OtherProgram() {
    // Waits up to a second after the kill so the process has ended before the object goes.
    process_.kill();
    process_.waitForFinished(1000);
}

bool OtherProgram::Activate() {
    // Bounded: a program that has ended has no window to wait for. xdotool's search gives up on
    // a window that goes while it looks (windows of the test come and go): it looks again.
    for (int attempt = 0; started_ && !Ended() && attempt < 3; ++attempt) {
        // timeout bounds each try to 5 seconds. The title is anchored with ^ and $ so only the
        // exact title matches, and --sync waits both for the window to appear and for activation.
        if (std::system(("timeout 5 xdotool search --sync --pid " + std::to_string(process_.processId()) +
                         " --name '^" + title_ + "$' windowactivate --sync >/dev/null 2>&1")
                            .c_str()) == 0) {
            return true;
        }
    }
    return false;
}

unsigned long OtherProgram::Window() const {
    if (!started_ || Ended()) {
        return 0;
    }
    std::string out =
        testsupport::CommandOutput("timeout 5 xdotool search --pid " + std::to_string(process_.processId()) +
                                   " --name '^" + title_ + "$'");
    // strtoul reads the first window id in the output and yields 0 when the output is empty or
    // holds no number.
    return std::strtoul(out.c_str(), nullptr, 10);
}

bool OtherProgram::Shown() const {
    // With --onlyvisible, any output at all means a mapped window with this pid and title exists.
    return started_ && !Ended() &&
           !testsupport::CommandOutput("timeout 5 xdotool search --onlyvisible --pid " +
                                       std::to_string(process_.processId()) + " --name '^" + title_ + "$'")
                .empty();
}

bool OtherProgram::InFront() const {
    // The window manager names it active and the X server sends it the keys: managers can differ
    // on that for a moment.
    unsigned long w = Window();
    auto id = [](const char* command) {
        return std::strtoul(testsupport::CommandOutput(command).c_str(), nullptr, 10);
    };
    // Both the active window and the input focus must equal this window. An id of 0 never counts,
    // because no window was found.
    return w != 0 && id("xdotool getactivewindow") == w && id("xdotool getwindowfocus") == w;
}

std::string OtherProgram::Describe() const {
    auto named = [](const std::string& which) {
        // Each query prints the window id and its name. Errors go to the output through 2>&1, so a
        // failing query still shows in the description.
        return testsupport::CommandOutput("w=$(xdotool " + which +
                                          " 2>&1); echo \"$w $(xdotool getwindowname $w 2>&1)\"");
    };
    return "the other program is " + std::to_string(Window()) + "; the active window " +
           named("getactivewindow") + "; the focus " + named("getwindowfocus");
}

bool Near(platform::Color a, platform::Color b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        int ca = static_cast<int>((a >> shift) & 255), cb = static_cast<int>((b >> shift) & 255);
        // Any single channel differing by more than tolerance fails the match. Alpha bits are not
        // compared.
        if (std::abs(ca - cb) > tolerance) {
            return false;
        }
    }
    return true;
}

platform::Color Dimmed(platform::Color c) {
    // Multiplies before dividing, then truncates. For example, 250 becomes 250*160/255 = 156, and
    // 20 becomes 12.
    auto d = [](platform::Color v) { return static_cast<int>(v * 160 / 255); };
    return platform::RGB(d((c >> 16) & 255), d((c >> 8) & 255), d(c & 255));
}

} // namespace regiontest
