/*
 * Holds one node of the menu tree: its display state and its children. Each setter that affects
 * what is shown stores the value and calls MenuSystem::ModelChanged, but only when the value
 * actually changes, so setting the same value again schedules no view update. SetName and
 * SetAutoEnable change nothing that is shown and notify nobody.
 */
#include "platform/framework/MenuItem.h"

#include "platform/framework/MenuSystem_p.h"

namespace platform {

MenuItem::MenuItem(std::string name, MenuItemKind kind) : name_(std::move(name)), kind_(kind) {}

void MenuItem::SetText(const std::string& text) {
    if (text != text_) {
        text_ = text;
        MenuSystem::ModelChanged();
    }
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
    if (shortcut != shortcut_) {
        shortcut_ = shortcut;
        MenuSystem::ModelChanged();
    }
}

void MenuItem::SetEnabled(bool on) {
    if (on != enabled_) {
        enabled_ = on;
        MenuSystem::ModelChanged();
    }
}

void MenuItem::SetVisible(bool on) {
    if (on != visible_) {
        visible_ = on;
        MenuSystem::ModelChanged();
    }
}

void MenuItem::SetChecked(bool on) {
    if (on != checked_) {
        checked_ = on;
        MenuSystem::ModelChanged();
    }
}

void MenuItem::Append(const MenuItemPtr& child) {
    // A null child is ignored rather than stored.
    if (child) {
        children_.push_back(child);
        MenuSystem::ModelChanged();
    }
}

MenuItemPtr MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

MenuItemPtr MenuItem::Child(const std::string& name) const {
    // When several direct children share a name, the first one in order wins.
    for (const auto& c : children_) {
        if (c->Name() == name) {
            return c;
        }
    }
    return nullptr;
}

// Searches depth-first: each child is checked, then its whole subtree, before the next child is
// tried, so the first match in that order is returned.
MenuItemPtr MenuItem::Lookup(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->Name() == name) {
            return c;
        }
        if (auto found = c->Lookup(name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace platform
