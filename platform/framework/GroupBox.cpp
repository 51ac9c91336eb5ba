#include "platform/framework/GroupBox.h"

#include <QGroupBox>

namespace platform {

GroupBox::GroupBox(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* g = new QGroupBox();
    g->setFocusPolicy(Qt::NoFocus);
    SetWidget(g);
    // The controls it frames are its siblings: keep it beneath them whatever the order of making.
    g->lower();
}

std::string GroupBox::Caption() const {
    return static_cast<QGroupBox*>(widget())->title().toStdString();
}

void GroupBox::SetCaption(const std::string& caption) {
    static_cast<QGroupBox*>(widget())->setTitle(QString::fromStdString(caption));
}

} // namespace platform
