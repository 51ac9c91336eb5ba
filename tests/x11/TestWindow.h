#pragma once
// A plain X window for the tests, on its own connection, filled with one colour by the server.
// Override-redirect windows sit exactly where asked; managed ones go through the window manager.
// The header stays free of Xlib, whose macros (None, Bool, Status) clash with GoogleTest.

#include <cstdint>
#include <memory>

class TestWindow {
public:
    // On $DISPLAY, or on the display named.
    TestWindow(int x, int y, int width, int height, std::uint32_t rgb, bool overrideRedirect,
               const char* displayName = nullptr);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    std::uint64_t id() const { return id_; }
    // Puts the window inside `parent` at (x, y) of it, or moves it there inside its parent, as a
    // window manager does with the windows it frames; the server has it when these return.
    void reparent(std::uint64_t parent, int x, int y);
    void move(int x, int y);
    // Unmaps and destroys the window now; id() then names a window that has gone.
    void destroy();
    // The window that has the keyboard focus now, as the server sees it.
    std::uint64_t focus() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::uint64_t id_ = 0;
    bool alive_ = true;
};

// Runs `predicate` until it holds or about two seconds have passed; the X server handles other
// clients' requests (xdotool's, the window manager's) in its own time.
template <class F> bool eventually(F predicate);

#include <chrono>
#include <thread>

template <class F> bool eventually(F predicate) {
    for (int i = 0; i < 200; ++i) {
        if (predicate()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}
