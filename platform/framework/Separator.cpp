/*
 * Builds a Control whose widget is a sunken horizontal QFrame line.
 */
#include "platform/framework/Separator.h"

#include <QFrame>

namespace platform {

Separator::Separator(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* f = new QFrame();
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    SetWidget(f);
}

} // namespace platform
