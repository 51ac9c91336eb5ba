#include "platform/framework/ImageWell.h"

#include <QFrame>

namespace platform {

ImageWell::ImageWell(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* f = new QFrame();
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    SetWidget(f);
    f->lower(); // the controls placed over it stay in front
}

} // namespace platform
