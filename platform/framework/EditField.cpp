/*
 * Wraps a QLineEdit as a Control: the constructor creates the widget, hands it to SetWidget, and
 * wires two signals, one to enforce the typing limit and one to forward every text change to the
 * TextChange callback through Dispatch. The getters and setters cast widget() back to QLineEdit
 * and work on it directly. Menu Edit commands go through three steps: IsEditCommand recognises the
 * name, CanDoEditCommand checks the field's current state, and DoEditCommand re-checks that before
 * acting.
 */
#include "platform/framework/EditField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/framework/Dispatch.h"

namespace platform {

EditField::EditField(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* e = new QLineEdit();
    SetWidget(e);
    // The limit applies to typing only, so it is checked here rather than with setMaxLength,
    // which would also cut text set in code.
    QObject::connect(e, &QLineEdit::textEdited, [this, e](const QString& text) {
        // A limit of 0 or less means no limit. Example: with a limit of 5, typing "abcdef" with
        // the cursor at 6 leaves "abcde" with the cursor at 5.
        if (limit_ > 0 && text.size() > limit_) {
            // While the blocker lives, the trimming setText emits no textChanged of its own.
            QSignalBlocker block(e);
            // Taken before setText, because setText moves the cursor to the end.
            int pos = std::min<int>(e->cursorPosition(), limit_);
            e->setText(text.left(limit_));
            e->setCursorPosition(pos);
        }
    });
    // textChanged also fires for SetText, so TextChange runs for text set in code as well as typed
    // text.
    QObject::connect(e, &QLineEdit::textChanged, [this] { Dispatch(TextChange); });
}

std::string EditField::Text() const {
    return static_cast<QLineEdit*>(widget())->text().toStdString();
}

void EditField::SetText(const std::string& text) {
    static_cast<QLineEdit*>(widget())->setText(QString::fromStdString(text));
}

int EditField::Length() const {
    return static_cast<int>(static_cast<QLineEdit*>(widget())->text().size());
}

int EditField::SelStart() const {
    auto* e = static_cast<QLineEdit*>(widget());
    // With no selection this is the caret position, so a caret after the third character gives 3,
    // and SelLength gives 0.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int EditField::SelLength() const {
    return static_cast<int>(static_cast<QLineEdit*>(widget())->selectedText().size());
}

void EditField::SetSelection(int start, int length) {
    auto* e = static_cast<QLineEdit*>(widget());
    // A zero or negative length places a bare caret at start instead of an empty selection.
    if (length <= 0) {
        e->deselect();
        e->setCursorPosition(start);
    } else {
        e->setSelection(start, length);
    }
}

void EditField::SetReadOnly(bool readOnly) {
    static_cast<QLineEdit*>(widget())->setReadOnly(readOnly);
}

void EditField::SetLimitText(int characters) {
    limit_ = characters;
}

void EditField::SetAlignment(int alignment) {
    // Only 2 and 3 are mapped explicitly; 0, 1 and any other value fall back to left. Vertical
    // centring is always added.
    Qt::Alignment a = alignment == 2 ? Qt::AlignHCenter : alignment == 3 ? Qt::AlignRight : Qt::AlignLeft;
    static_cast<QLineEdit*>(widget())->setAlignment(a | Qt::AlignVCenter);
}

bool EditField::IsEditCommand(const std::string& itemName) {
    return itemName == "EditCut" || itemName == "EditCopy" || itemName == "EditPaste" ||
           itemName == "EditClear";
}

bool EditField::CanDoEditCommand(const std::string& itemName) const {
    auto* e = static_cast<QLineEdit*>(widget());
    // A disabled field offers no command at all.
    if (!e->isEnabled()) {
        return false;
    }
    // A password field would hand its text out.
    const bool secret = e->echoMode() != QLineEdit::Normal;
    // Copy is tested before the read-only check, so a read-only field can still copy. A field that
    // hides its text never offers Copy or Cut, though Clear stays allowed.
    if (itemName == "EditCopy") {
        return e->hasSelectedText() && !secret;
    }
    if (e->isReadOnly()) {
        return false;
    }
    if (itemName == "EditCut") {
        return e->hasSelectedText() && !secret;
    }
    if (itemName == "EditClear") {
        return e->hasSelectedText();
    }
    if (itemName == "EditPaste") {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard pointer is tested before use, and an empty clipboard text counts as
        // nothing to paste.
        return clipboard && !clipboard->text().isEmpty();
    }
    return false;
}

void EditField::DoEditCommand(const std::string& itemName) {
    // Re-checked here so that a command that is no longer possible, such as Paste with an emptied
    // clipboard, does nothing.
    if (!CanDoEditCommand(itemName)) {
        return;
    }
    auto* e = static_cast<QLineEdit*>(widget());
    if (itemName == "EditCut") {
        e->cut();
    } else if (itemName == "EditCopy") {
        e->copy();
    } else if (itemName == "EditPaste") {
        e->paste();
    } else if (itemName == "EditClear") {
        // del() removes the selected text without putting it on the clipboard.
        e->del();
    }
}

} // namespace platform
