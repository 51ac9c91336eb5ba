/*
 * Wraps a QProgressBar as a Control, starting at 0 of 0..100 with no text shown; the accessors
 * reach the bar through the widget the constructor set.
 */
#include "platform/framework/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>

namespace platform {

ProgressBar::ProgressBar(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index) {
    auto* bar = new QProgressBar();
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    SetWidget(bar);
}

int ProgressBar::Value() const {
    return static_cast<QProgressBar*>(widget())->value();
}

void ProgressBar::SetValue(int value) {
    auto* bar = static_cast<QProgressBar*>(widget());
    // With maximum 100, a value of 150 is stored as 100 and -5 as 0.
    bar->setValue(std::clamp(value, 0, bar->maximum()));
}

int ProgressBar::Maximum() const {
    return static_cast<QProgressBar*>(widget())->maximum();
}

void ProgressBar::SetMaximum(int maximum) {
    static_cast<QProgressBar*>(widget())->setMaximum(std::max(0, maximum));
}

} // namespace platform
