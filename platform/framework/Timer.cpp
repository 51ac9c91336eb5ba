#include "platform/framework/Timer.h"

#include <QTimer>

#include "platform/framework/Dispatch.h"
#include "platform/framework/DisplayLoss_p.h"

namespace platform {

struct Timer::Impl {
    QTimer timer;
};

Timer::Timer(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() = default;

void Timer::SetMode(int mode) {
    static std::uint64_t runs = 0;
    if (mode_ == 0 && mode != 0) {
        run_ = ++runs;
    }
    mode_ = mode;
    Apply();
}

void Timer::SetPeriod(int milliseconds) {
    period_ = std::max(milliseconds, 0);
    if (mode_ != 0) {
        Apply();
    }
}

void Timer::Reset() {
    Apply();
}

void Timer::Apply() {
    if (mode_ == 0) {
        impl_->timer.stop();
        return;
    }
    impl_->timer.setSingleShot(mode_ == 1);
    impl_->timer.start(period_);
}

void Timer::Fire() {
    if (DisplayLost()) {
        // The display broke inside some call since the last event: the program ends here, at the
        // event loop's level, before any timer's work goes on without a display.
        EndForLostDisplay();
        return;
    }
    if (mode_ == 1) {
        mode_ = 0; // a one-shot timer is off by the time its Action runs
    }
    Dispatch(Action);
}

} // namespace platform
