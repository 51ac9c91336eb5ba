#pragma once
// The menu model: one tree of named items, shown by every window that has a menu bar.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;

// A Quit item and the items of the application menu (shown first, under the program's name).
enum class MenuItemKind { Normal, Quit, ApplicationMenu };

class MenuItem {
public:
    explicit MenuItem(std::string name = "", MenuItemKind kind = MenuItemKind::Normal);

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    MenuItemKind Kind() const { return kind_; }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    // As written by the program: "Cmd+R", "Cmd+Shift+S", "Cmd+."; Cmd is the Ctrl key.
    const std::string& KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const std::string& shortcut);
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    bool IsSeparator() const { return text_ == "-"; }

    void Append(const MenuItemPtr& child);
    int Count() const { return static_cast<int>(children_.size()); }
    MenuItemPtr Item(int index) const;                 // 0-based; nil out of range
    MenuItemPtr Child(const std::string& name) const;  // a direct child by name
    MenuItemPtr Lookup(const std::string& name) const; // at any depth below this item

private:
    std::string name_;
    MenuItemKind kind_;
    std::string text_;
    std::string shortcut_;
    bool autoEnable_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::vector<MenuItemPtr> children_;
};

// A menu bar is the root item of the tree; its children are the menus.
using MenuBar = MenuItem;

} // namespace platform
