#pragma once
// Helpers of the key set-up tests: answering a modal window while its opener waits, keys typed
// into the window that has the focus, and running the event loop until something holds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Framework.h"
#include "tests/support/WaitFor.h"

namespace keystest {

using testsupport::WaitFor;

// Types keys (xdotool key names, separated by blanks) into the window that has the focus.
bool TypeKeys(const std::string& keys);

// Whether the window is shown, in front and has the keyboard focus.
bool HasFocus(platform::Window& w);

// The open window of class T, or nil.
template <class T> std::shared_ptr<T> OpenWindow() {
    for (int i = 0; i < platform::WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<T>(platform::WindowAt(i))) {
            return w;
        }
    }
    return nullptr;
}

// Answers modal windows as they come up: each step waits until an open window of its class has
// the keyboard focus, then acts on it once. Steps run in order; a step that never gets its window
// fails the test and closes every open dialog, so the opener returns instead of waiting for ever.
class Answerer {
public:
    Answerer();
    ~Answerer();

    template <class T> Answerer& Then(std::function<void(T&)> act) {
        steps_.push_back({[] { return std::static_pointer_cast<platform::Window>(OpenWindow<T>()); },
                          [act](platform::Window& w) { act(static_cast<T&>(w)); }});
        return *this;
    }
    // Starts watching; the opener is called next.
    void Start();
    // Whether every step ran.
    bool Done() const { return next_ == steps_.size(); }

private:
    struct Step {
        std::function<std::shared_ptr<platform::Window>()> find;
        std::function<void(platform::Window&)> act;
    };
    void Tick();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int waited_ = 0;
    platform::Timer timer_;
};

} // namespace keystest
