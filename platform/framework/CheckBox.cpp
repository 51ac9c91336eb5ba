/*
 * Wraps a QCheckBox. A user toggle raises Action through Dispatch, while SetValue changes the box
 * with its signals blocked and then calls Action itself.
 */
#include "platform/framework/CheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/framework/Dispatch.h"

namespace platform {

CheckBox::CheckBox(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* b = new QCheckBox();
    SetWidget(b);
    QObject::connect(b, &QCheckBox::toggled, [this] { Dispatch(Action); });
}

std::string CheckBox::Caption() const {
    return static_cast<QCheckBox*>(widget())->text().toStdString();
}

void CheckBox::SetCaption(const std::string& caption) {
    static_cast<QCheckBox*>(widget())->setText(QString::fromStdString(caption));
    FitText();
}

int CheckBox::TextWidth() const {
    auto* b = static_cast<QCheckBox*>(widget());
    // An empty caption asks for no width, so FitText keeps the bounds as given.
    return b->text().isEmpty() ? 0 : b->sizeHint().width();
}

bool CheckBox::Value() const {
    return static_cast<QCheckBox*>(widget())->isChecked();
}

void CheckBox::SetValue(bool checked) {
    auto* b = static_cast<QCheckBox*>(widget());
    if (b->isChecked() == checked) {
        return;
    }
    {
        // Blocking the toggled signal stops Action from running twice, once from the signal and
        // once below.
        QSignalBlocker block(b);
        b->setChecked(checked);
    }
    if (Action) {
        Action();
    }
}

} // namespace platform
