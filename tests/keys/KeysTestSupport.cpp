#include "KeysTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace keystest {

bool TypeKeys(const std::string& keys) {
    return std::system(("xdotool key --delay 30 " + keys).c_str()) == 0;
}

bool HasFocus(platform::Window& w) {
    QWidget* active = QApplication::activeWindow();
    return active && w.Visible() && static_cast<std::uint64_t>(active->winId()) == w.Handle();
}

namespace {
constexpr int kPeriod = 50;
constexpr int kPatience = 10000;
} // namespace

Answerer::Answerer() : timer_("answerer") {
    timer_.SetPeriod(kPeriod);
    timer_.Action = [this] { Tick(); };
}

Answerer::~Answerer() {
    timer_.SetMode(0);
}

void Answerer::Start() {
    timer_.SetMode(2);
}

void Answerer::Tick() {
    if (Done()) {
        timer_.SetMode(0);
        return;
    }
    auto w = steps_[next_].find();
    if (w && !w->IsClosed() && HasFocus(*w)) {
        waited_ = 0;
        auto act = steps_[next_].act;
        ++next_;
        // Acts from outside this timer's handler: a step that opens a nested modal window leaves
        // this timer free to answer the next window inside that loop.
        std::weak_ptr<platform::Window> weak = w;
        QTimer::singleShot(0, qApp, [weak, act] {
            if (auto alive = weak.lock()) {
                act(*alive);
            }
        });
        return;
    }
    waited_ += kPeriod;
    if (waited_ > kPatience) {
        ADD_FAILURE() << "step " << next_ << " found no window of its class in front";
        timer_.SetMode(0);
        // Ends every modal loop, so the opener returns and the test can fail rather than hang.
        for (int i = platform::WindowCount() - 1; i >= 0; --i) {
            if (auto open = platform::WindowAt(i); open && open->Visible()) {
                open->Hide();
            }
        }
    }
}

} // namespace keystest
