/*
 * Wraps a horizontal Qt slider as a control whose ValueChanged callback runs for moves by the user
 * and for changes made by the program through SetValue, once for each change.
 */
#include "platform/framework/Slider.h"

#include <QSignalBlocker>
#include <QSlider>

#include "platform/framework/Dispatch.h"

namespace platform {

Slider::Slider(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* s = new QSlider(Qt::Horizontal);
    SetWidget(s);
    // Moves by the user reach ValueChanged through Dispatch; SetValue blocks this signal and calls
    // the callback itself.
    QObject::connect(s, &QSlider::valueChanged, [this] { Dispatch(ValueChanged); });
}

int Slider::Minimum() const {
    return static_cast<QSlider*>(widget())->minimum();
}
int Slider::Maximum() const {
    return static_cast<QSlider*>(widget())->maximum();
}

void Slider::SetRange(int minimum, int maximum) {
    auto* s = static_cast<QSlider*>(widget());
    // Blocked, so a new range that clamps the current value fires no ValueChanged.
    QSignalBlocker block(s);
    s->setRange(minimum, maximum);
}

int Slider::Value() const {
    return static_cast<QSlider*>(widget())->value();
}

void Slider::SetValue(int value) {
    auto* s = static_cast<QSlider*>(widget());
    // Setting the value the slider already has does nothing, and ValueChanged does not run.
    if (s->value() == value) {
        return;
    }
    {
        // The signal is blocked so that the handler runs only once, through the direct call below
        // and not also through Dispatch.
        QSignalBlocker block(s);
        s->setValue(value);
    }
    if (ValueChanged) {
        ValueChanged();
    }
}

int Slider::LineStep() const {
    return static_cast<QSlider*>(widget())->singleStep();
}
void Slider::SetLineStep(int step) {
    static_cast<QSlider*>(widget())->setSingleStep(step);
}
int Slider::PageStep() const {
    return static_cast<QSlider*>(widget())->pageStep();
}
void Slider::SetPageStep(int step) {
    static_cast<QSlider*>(widget())->setPageStep(step);
}

} // namespace platform
