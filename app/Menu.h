#pragma once
// The program's menu bar, built in code: File, Edit, View, Window and Online.

#include <memory>

#include "platform/Framework.h"

class Menu : public platform::MenuItem {
public:
    Menu();
    // The one menu bar, made on first use.
    static std::shared_ptr<Menu> Instance();
    static void Release();

private:
    void Untitled1(); // File
    void Untitled2(); // Edit
    void Untitled3(); // View
    void Untitled4(); // Window
    void Untitled5(); // Online

    void AddMenu(const std::string& name, const std::string& title);
    void AddItem(const std::string& menu, const std::string& name, const std::string& text,
                 const std::string& shortcut, bool autoEnable,
                 platform::MenuItemKind kind = platform::MenuItemKind::Normal);
};
