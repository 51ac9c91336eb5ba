/*
 * The triangle is a checkable, auto-raised tool button: its checked state is the open state, and
 * its arrow follows that state.
 */
#include "platform/framework/DisclosureTriangle.h"

#include <QToolButton>

#include "platform/framework/Dispatch.h"

namespace platform {

DisclosureTriangle::DisclosureTriangle(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index) {
    auto* b = new QToolButton();
    b->setAutoRaise(true);
    b->setArrowType(Qt::RightArrow);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    SetWidget(b);
    // The click has already toggled the checked state, so the arrow is set before Action runs
    // through Dispatch.
    QObject::connect(b, &QToolButton::clicked, [this, b](bool open) {
        b->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        Dispatch(Action);
    });
}

bool DisclosureTriangle::Value() const {
    return static_cast<QToolButton*>(widget())->isChecked();
}

// Unlike a click, this raises no Action.
void DisclosureTriangle::SetValue(bool open) {
    auto* b = static_cast<QToolButton*>(widget());
    b->setChecked(open);
    b->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

} // namespace platform
