#include "platform/framework/StaticText.h"

#include <QLabel>

namespace platform {

StaticText::StaticText(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* l = new QLabel();
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetWidget(l);
}

std::string StaticText::Text() const {
    return static_cast<QLabel*>(widget())->text().toStdString();
}

void StaticText::SetText(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace("\r\n", "\n").replace('\r', '\n');
    static_cast<QLabel*>(widget())->setText(t);
    FitText();
}

void StaticText::SetAlignment(int alignment) {
    Qt::Alignment a = alignment == 2 ? Qt::AlignHCenter : alignment == 3 ? Qt::AlignRight : Qt::AlignLeft;
    static_cast<QLabel*>(widget())->setAlignment(a | Qt::AlignTop);
}

int StaticText::TextWidth() const {
    // A label of several lines wraps its text within its box instead.
    auto* l = static_cast<QLabel*>(widget());
    return l->wordWrap() || l->text().isEmpty() ? 0 : l->sizeHint().width();
}

int StaticText::TextAnchor() const {
    const Qt::Alignment a = static_cast<QLabel*>(widget())->alignment();
    return a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 0 : -1;
}

void StaticText::SetMultiline(bool multiline) {
    static_cast<QLabel*>(widget())->setWordWrap(multiline);
    FitText();
}

void StaticText::SetTextColor(Color color) {
    auto* l = static_cast<QLabel*>(widget());
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor((color >> 16) & 255, (color >> 8) & 255, color & 255));
    l->setPalette(p);
}

} // namespace platform
