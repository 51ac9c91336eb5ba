/*
 * A control whose widget is a sunken vertical-line QFrame, with no state or events of its own.
 */
#include "platform/framework/VerticalSeparator.h"

#include <QFrame>

namespace platform {

VerticalSeparator::VerticalSeparator(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index) {
    auto* f = new QFrame();
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    SetWidget(f);
}

} // namespace platform
