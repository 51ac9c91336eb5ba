/*
 * Asks each widget's own style where it places its single line of text. It builds the same style
 * option the widget builds for painting. Callers can then line labels up with that text and size
 * push buttons to fit their captions.
 */
#include "platform/framework/TextRoom_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace platform {

std::optional<QRect> TextRoom(const QWidget& w, const QSize& size) {
    const QRect box(QPoint(0, 0), size);
    if (const auto* e = qobject_cast<const QLineEdit*>(&w)) {
        // As QLineEdit lays out its text.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = box;
        // A field without a frame gets a line width of 0, and the sunken state matches how a line
        // edit paints itself.
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        return e->style()
            ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
            .marginsRemoved(e->textMargins());
    }
    if (const auto* c = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.rect = box;
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.currentText = c->currentText();
        // All subcontrols are laid out, so the edit field is the part the arrow leaves over.
        opt.subControls = QStyle::SC_All;
        return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    }
    const auto* b = qobject_cast<const QAbstractButton*>(&w);
    const bool check = qobject_cast<const QCheckBox*>(&w) != nullptr;
    // Only push buttons and check boxes that have text get a rectangle; other buttons fall through
    // to none.
    if (b && (check || qobject_cast<const QPushButton*>(&w)) && !b->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = box;
        opt.text = b->text();
        return b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents,
                                          &opt, b);
    }
    return std::nullopt;
}

int CaptionWidth(const QPushButton& b, const QSize& size) {
    const std::optional<QRect> room = TextRoom(b, size);
    // The space the style takes from the button plus the caption's advance. For example, a
    // 100-pixel button with 80 pixels of room and a 90-pixel caption needs 100 + 90 - 80 = 110.
    return room ? size.width() + b.fontMetrics().horizontalAdvance(b.text()) - room->width() : 0;
}

} // namespace platform
