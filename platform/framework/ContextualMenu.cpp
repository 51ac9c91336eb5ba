/*
 * Keeps menu rows as strings and, on Popup, builds a QMenu over the owner's top-level window, runs
 * it at the pointer and passes the chosen row's text to Action. IsContextualClick reads the live
 * button and modifier state.
 */
#include "platform/framework/ContextualMenu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "platform/framework/Dispatch.h"
#include "platform/framework/WindowImpl_p.h"

namespace platform {

ContextualMenu::ContextualMenu(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index) {}

ContextualMenu::~ContextualMenu() = default;

void ContextualMenu::AddRow(const std::string& text) {
    rows_.push_back(text);
}

void ContextualMenu::DeleteAllRows() {
    rows_.clear();
}

std::string ContextualMenu::List(int row) const {
    if (row < 0 || row >= Count()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)];
}

void ContextualMenu::Popup() {
    QMenu menu(Owner().impl().top);
    // A menu over a window that stays above the others must show above it too.
    menu.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (const auto& row : rows_) {
        if (row == "-") {
            menu.addSeparator();
        } else {
            menu.addAction(QString::fromStdString(row));
        }
    }
    // exec blocks in a nested event loop until the menu closes; a null result means the user
    // dismissed it.
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen && Action) {
        // The chosen text is copied out before Action runs, and by then exec has already closed
        // the menu.
        std::string text = chosen->text().toStdString();
        Dispatch([this, &text] { Action(text); });
    }
}

bool IsContextualClick() {
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::RightButton) {
        return true;
    }
    // The left button counts as contextual only while Qt's MetaModifier is held.
    return (buttons & Qt::LeftButton) && (QGuiApplication::keyboardModifiers() & Qt::MetaModifier);
}

} // namespace platform
