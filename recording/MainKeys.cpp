// Keys that work while another program is in front, polled from the keyboard's state: the
// start/stop combination and, while recording, F1 to F12 with their action records.

#include <algorithm>
#include <iterator>

#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "recording/ActionClass.h"
#include "recording/CaptureMath.h"
#include "recording/Main.h"

using namespace platform;

namespace {
constexpr int kFunctionKeyCodes[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
}

bool Main::KeyCapture() {
    InputPoll poll; // the four modifiers in one reading
    return KeyCapture({Keyboard::AsyncCommandKey(), Keyboard::AsyncOptionKey(), Keyboard::AsyncControlKey(),
                       Keyboard::AsyncShiftKey()});
}

bool Main::KeyCapture(const Keyboard::Modifiers& held) {
    const bool wanted[4] = {Quorvane_Module::KeyCommand, Quorvane_Module::KeyOption,
                            Quorvane_Module::KeyControl, Quorvane_Module::KeyShift};
    const bool down[4] = {held.command, held.option, held.control, held.shift};
    return std::equal(std::begin(wanted), std::end(wanted), std::begin(down)) &&
           std::find(std::begin(wanted), std::end(wanted), true) != std::end(wanted);
}

bool Main::CombinationPressed(const Timer& poller) {
    // Each state the keys went through counts, in order: a press held and let go between two
    // polls is a press.
    bool pressed = false;
    for (const auto& held : Keyboard::ModifierStatesSince(poller.Run())) {
        if (!KeyCapture(held)) {
            lastKeyDown2 = false;
        } else if (!lastKeyDown2) {
            lastKeyDown2 = true;
            pressed = true;
        }
    }
    return pressed;
}

void Main::DoFunctionKey() {
    int before = fkeyPressed;
    int down = 0;
    for (int n = 1; n <= 12; ++n) {
        if (Keyboard::AsyncKeyDown(kFunctionKeyCodes[n - 1])) {
            down = n;
            break;
        }
    }
    if (down == 0) {
        lastKeyDown = false;
        return;
    }
    if (!lastKeyDown) {
        DoFuncKey(down);
        lastKeyDown = true;
        if (fkeyPressed == before) {
            DoFuncKey(0);
        }
    }
}

void Main::DoFuncKey(int k) {
    const int oldW = MW, oldH = MH;
    int newW = MW, newH = MH;
    ActionClass& value = Need(Quorvane_Module::KeyActions[static_cast<std::size_t>(k)]);
    ActionClass& sel = (k == 0 && fkeyPressed != 0)
                           ? Need(Quorvane_Module::KeyActions[static_cast<std::size_t>(fkeyPressed)])
                           : value;
    fkeyPressed = k;
    // The camera frame is not touched here: the capture loop keeps it around the rectangle, and
    // only while a recording runs (the stop's undo must not bring a closed frame back).
    auto SW = [] { return Quorvane_Module::ScreenWidth(); };
    auto SH = [] { return Quorvane_Module::ScreenHeight(); };

    // Width and height keep the rectangle's centre with a moving camera.
    if (sel.isActive[1]) {
        newW = CaptureMath::FitToDesktop(ToInteger(value.value[1]), SW());
        if (cameraType != 0) {
            double d = static_cast<double>(MW) / 2 - static_cast<double>(newW) / 2;
            auto shift = [&](int v, int low, int high) {
                v = ToInteger(static_cast<double>(v) + d);
                if (v < low) {
                    v = low;
                } else if (v + newW > high) {
                    v = high - newW;
                }
                return v;
            };
            x = shift(x, 0, SW());
            lx2 = shift(lx2, 0, SW());
        }
    }
    if (sel.isActive[2]) {
        newH = CaptureMath::FitToDesktop(ToInteger(value.value[2]), SH());
        if (cameraType != 0) {
            double d = static_cast<double>(MH) / 2 - static_cast<double>(newH) / 2;
            auto shift = [&](int v, int low, int high) {
                v = ToInteger(static_cast<double>(v) + d);
                if (v < low) {
                    v = low;
                } else if (v + newH > high) {
                    v = high - newH;
                }
                return v;
            };
            y = shift(y, 0, SH());
            ly2 = shift(ly2, 0, SH());
        }
    }
    if (sel.isActive[3]) {
        ShowDate = value.tbool[1];
    }
    if (sel.isActive[4]) {
        bool wasFullScreen = captureFullScreen;
        captureFullScreen = value.tbool[2];
        if (captureFullScreen) {
            newW = SW();
            newH = SH();
            // The next frame grabs the whole desktop, not a desktop-sized area from the old corner.
            x = lx2 = 0;
            y = ly2 = 0;
        } else if (wasFullScreen) {
            // Leaving full screen: the size the recording started with, unless this record
            // gives its own.
            const ActionClass& snap = Need(Quorvane_Module::KeyActions[0]);
            if (!sel.isActive[1]) {
                newW = CaptureMath::FitToDesktop(ToInteger(snap.value[1]), SW());
            }
            if (!sel.isActive[2]) {
                newH = CaptureMath::FitToDesktop(ToInteger(snap.value[2]), SH());
            }
            if (cameraType == 0) {
                // A fixed camera records at the region origin again, not at the desktop's corner.
                x = posX;
                y = posY;
                CaptureMath::Clamp(x, y, newW, newH, SW(), SH());
                lx2 = x;
                ly2 = y;
            }
        }
    }
    if (sel.isActive[5]) {
        cameraType = ToInteger(value.value[3]);
    }
    bool sizeChanged = newW != oldW || newH != oldH;
    if (sizeChanged) {
        MW = newW;
        MH = newH;
    }
    if (value.tbool[3] || sizeChanged) {
        bool moving = !captureFullScreen && cameraType != 0;
        if (moving && (sel.isActive[1] || sel.isActive[4])) {
            x = ToInteger(static_cast<double>(System::MouseX()) - static_cast<double>(MW) / 2);
            if (x < 0) {
                x = 0;
            }
            if (x + MW > SW()) {
                x = SW() - MW;
            }
        }
        if (moving && (sel.isActive[2] || sel.isActive[4])) {
            y = ToInteger(static_cast<double>(System::MouseY()) - static_cast<double>(MH) / 2);
            if (y < 0) {
                y = 0;
            }
            if (y + MH > SH()) {
                y = SH() - MH;
            }
        }
    }
    if (k != 0 && sel.isActive[6]) {
        x = value.posX;
        y = value.posY;
        posX = x;
        posY = y;
        if (cameraType == 0) {
            // A fixed camera records at the new corner from the next frame on.
            lx2 = x;
            ly2 = y;
        }
    }
    if (sel.isActive[7]) {
        CursorVis = value.tbool[4];
    }
    if (sel.isActive[8] && k == 0 && pointerAtStart.picture) {
        // The undo gives back the pointer picture the recording started with, the built-in
        // one included (it has no file to load again).
        MousePic = pointerAtStart.picture;
        Quorvane_Module::CursorOffsetX = pointerAtStart.offsetX;
        Quorvane_Module::CursorOffsetY = pointerAtStart.offsetY;
    } else if (sel.isActive[8]) {
        auto f = Need(Quorvane_Module::CursorFolder()).Child(value.stringValue[2]);
        if (f && f->Exists()) {
            if (auto p = Quorvane_Module::LoadCursor(f)) {
                MousePic = p;
            }
        }
    }
}
