#pragma once
// The camera frame: a ring three pixels wide (black, yellow, black from the outside in) just
// outside the rectangle being recorded, so the user sees what is recorded. It floats above every
// window, never takes the focus, lets clicks through and is see-through inside, so it never shows
// in the recorded pictures. The recording code places it (Left, Top = the rectangle's corner less
// 3), sizes it with SetSize and closes it at the stop.

#include "platform/Framework.h"

class CameraFrame : public platform::Window {
public:
    // The open frame, or a new (hidden) one.
    static std::shared_ptr<CameraFrame> Instance();

    void Event_Open() override;
    // Surrounds a recorded rectangle of w x h pixels: the window becomes (w + 6) x (h + 6) with its
    // top-left corner kept, gets the ring of that size and is shown. When the display cannot make
    // the window see-through, the frame stays hidden and the recording goes on without it.
    void SetSize(int w, int h);
    // Shows the ring of the present size; nothing before the first SetSize.
    void update();
    // Takes the ring off the screen; nothing before the first SetSize.
    void Clear();
    // Keeps the ring around the recorded rectangle (x, y, w, h), or off the screen when `shown`
    // is false (a moving camera: a ring that lags behind it would be recorded). Returns true when
    // the frame had to move, resize, show or hide: the windows beneath it may not have repainted
    // yet, so the caller grabs no frame in that pass. Nothing before the first SetSize, nor when
    // the display cannot show the frame.
    bool Surround(int x, int y, int w, int h, bool shown);

protected:
    void Layout() override;

    // The ring picture of the present size, its mask opaque on the ring only; nil until the first
    // SetSize that succeeds, and again after one that fails.
    platform::PicturePtr CGImage;

private:
    // The rectangle the ring surrounds now, as asked for.
    struct Around {
        int x = 0, y = 0, w = -1, h = -1;
        bool shown = false;
        bool operator==(const Around&) const = default;
    } around_;
};
