#include "platform/framework/StaticText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "platform/framework/TextRoom_p.h"

namespace platform {

namespace {

// A label that tells when it is shown: it then looks at what stands beside it.
class Label : public QLabel {
public:
    std::function<void()> Shown;

protected:
    void showEvent(QShowEvent* e) override {
        QLabel::showEvent(e);
        if (Shown) {
            Shown();
        }
    }
};

// Where text centred vertically in `r` has its baseline, as the styles draw it.
int CentredBaseline(const QRect& r, const QFontMetrics& fm) {
    return r.y() + (r.height() - fm.height() + 1) / 2 + fm.ascent();
}

// The baseline of the one line of text a text field, popup menu or push button shows, in its own
// coordinates; none for other widgets, check boxes among them, and for a button without text.
std::optional<int> TextBaseline(const QWidget& w) {
    if (qobject_cast<const QCheckBox*>(&w)) {
        return std::nullopt;
    }
    const std::optional<QRect> room = TextRoom(w, w.size());
    if (!room) {
        return std::nullopt;
    }
    const QFontMetrics fm = w.fontMetrics();
    if (const auto* e = qobject_cast<const QLineEdit*>(&w)) {
        // As QLineEdit draws it: centred in its contents, one pixel of margin when at the top.
        const Qt::Alignment v = e->alignment() & Qt::AlignVertical_Mask;
        if (v == Qt::AlignTop) {
            return room->y() + 1 + fm.ascent();
        }
        if (v == Qt::AlignBottom) {
            return room->y() + room->height() - fm.height() - 1 + fm.ascent();
        }
    }
    return CentredBaseline(*room, fm);
}

} // namespace

StaticText::StaticText(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* l = new Label();
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->Shown = [this] { SitOnNeighbourBaseline(); };
    SetWidget(l);
}

StaticText::~StaticText() {
    if (auto* l = static_cast<Label*>(widget())) {
        l->Shown = nullptr;
    }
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

int StaticText::TextHeight(int width) const {
    // A label of several lines wraps its text within its width.
    auto* l = static_cast<QLabel*>(widget());
    return l->text().isEmpty() ? 0 : l->wordWrap() ? l->heightForWidth(width) : l->sizeHint().height();
}

int StaticText::TextAnchor() const {
    const Qt::Alignment a = static_cast<QLabel*>(widget())->alignment();
    return a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 0 : -1;
}

void StaticText::SitOnNeighbourBaseline() {
    auto* l = static_cast<QLabel*>(widget());
    const QWidget* parent = l ? l->parentWidget() : nullptr;
    if (!parent || l->wordWrap() || l->text().isEmpty() || l->text().contains('\n')) {
        return;
    }
    // Where the text ends, and the rows of the box.
    const QRect box = l->geometry();
    const int textEnd =
        TextAnchor() > 0 ? box.right() : box.x() + std::min(box.width(), l->sizeHint().width());
    const int top = Top(), bottom = Top() + Height();
    // The nearest control with text to the right of the label's text on the same row.
    constexpr int kReach = 80;
    const QWidget* beside = nullptr;
    int baseline = 0, nearest = std::numeric_limits<int>::max();
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w == l || w->isHidden()) {
            continue;
        }
        const QRect g = w->geometry();
        const int centre = g.y() + g.height() / 2;
        const int gap = g.x() - textEnd;
        if (centre < top || centre > bottom || gap < -4 || gap > kReach || gap >= nearest) {
            continue;
        }
        if (const auto b = TextBaseline(*w)) {
            beside = w;
            baseline = g.y() + *b;
            nearest = gap;
        }
    }
    if (!beside) {
        SetShift(0);
        return;
    }
    // The label draws its text from the top of its box.
    SetShift(baseline - (top + l->contentsRect().y() + l->fontMetrics().ascent()));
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
