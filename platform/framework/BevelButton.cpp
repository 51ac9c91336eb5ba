/*
 * Wraps a Qt push button that never takes keyboard focus and never acts as a dialog's default
 * button. A click reaches Push, which runs Action, and a new caption is fitted to the control.
 */
#include "platform/framework/BevelButton.h"

#include <QPushButton>

#include "platform/framework/Dispatch.h"
#include "platform/framework/TextRoom_p.h"

namespace platform {

BevelButton::BevelButton(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index) {
    auto* b = new QPushButton();
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    SetWidget(b);
    // Dispatch, which also wraps every event in the application's notify, keeps whatever Action
    // throws from escaping into Qt.
    QObject::connect(b, &QPushButton::clicked, [this] { Dispatch([this] { Push(); }); });
}

std::string BevelButton::Caption() const {
    return static_cast<QPushButton*>(widget())->text().toStdString();
}

void BevelButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(widget())->setText(QString::fromStdString(caption));
    FitText();
}

int BevelButton::TextWidth() const {
    return CaptionWidth(*static_cast<QPushButton*>(widget()), QSize(Width(), Height()));
}

void BevelButton::Push() {
    // With no Action set, a click does nothing.
    if (Action) {
        Action();
    }
}

} // namespace platform
