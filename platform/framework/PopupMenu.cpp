/*
 * Wraps a QComboBox as a list of text rows with one current row, or none at −1. Change is raised
 * when the user picks a row, and when SetListIndex changes the row. Adding rows and clearing the
 * list are made silent with QSignalBlocker.
 */
#include "platform/framework/PopupMenu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/framework/Dispatch.h"

namespace platform {

PopupMenu::PopupMenu(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
    auto* c = new QComboBox();
    SetWidget(c);
    // activated is emitted only for a choice made by the user, even when it is the same row again.
    QObject::connect(c, &QComboBox::activated, [this] { Dispatch(Change); });
}

void PopupMenu::AddRow(const std::string& text) {
    auto* c = static_cast<QComboBox*>(widget());
    QSignalBlocker block(c);
    int before = c->currentIndex();
    c->addItem(QString::fromStdString(text));
    // QComboBox makes the first row added to an empty box the current one; restoring −1 keeps the
    // list with no row chosen.
    c->setCurrentIndex(before); // adding a row chooses none
}

void PopupMenu::DeleteAllRows() {
    auto* c = static_cast<QComboBox*>(widget());
    QSignalBlocker block(c);
    // Clearing leaves the index at −1 without raising Change.
    c->clear();
}

int PopupMenu::ListCount() const {
    return static_cast<QComboBox*>(widget())->count();
}

std::string PopupMenu::List(int row) const {
    return static_cast<QComboBox*>(widget())->itemText(row).toStdString();
}

int PopupMenu::ListIndex() const {
    return static_cast<QComboBox*>(widget())->currentIndex();
}

void PopupMenu::SetListIndex(int row) {
    auto* c = static_cast<QComboBox*>(widget());
    // −1 is allowed and clears the choice. An index out of range, or the row already chosen,
    // changes nothing and raises no Change.
    if (row < -1 || row >= c->count() || row == c->currentIndex()) {
        return;
    }
    {
        QSignalBlocker block(c);
        c->setCurrentIndex(row);
    }
    // Raised once, after the blocker's scope has ended.
    if (Change) {
        Change();
    }
}

std::string PopupMenu::Text() const {
    return static_cast<QComboBox*>(widget())->currentText().toStdString();
}

} // namespace platform
