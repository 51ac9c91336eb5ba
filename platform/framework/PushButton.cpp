/*
 * Wraps a QPushButton as a Control. A click is handed to Dispatch, which leads to Push, while Push
 * called in code runs Action at once. Both run Action only when one is set.
 */
#include "platform/framework/PushButton.h"

#include <QPushButton>

#include "platform/framework/Dispatch.h"
#include "platform/framework/TextRoom_p.h"

namespace platform {

PushButton::PushButton(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* b = new QPushButton();
    // With auto-default off, only a button given SetDefault answers Return.
    b->setAutoDefault(false);
    SetWidget(b);
    QObject::connect(b, &QPushButton::clicked, [this] { Dispatch([this] { Push(); }); });
}

std::string PushButton::Caption() const {
    return static_cast<QPushButton*>(widget())->text().toStdString();
}

void PushButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(widget())->setText(QString::fromStdString(caption));
    FitText();
}

int PushButton::TextWidth() const {
    return CaptionWidth(*static_cast<QPushButton*>(widget()), QSize(Width(), Height()));
}

void PushButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    static_cast<QPushButton*>(widget())->setDefault(isDefault);
}

void PushButton::SetCancel(bool isCancel) {
    cancel_ = isCancel;
}

void PushButton::Push() {
    if (Action) {
        Action();
    }
}

} // namespace platform
