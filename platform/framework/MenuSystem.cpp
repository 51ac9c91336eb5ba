/*
 * Links the menu model to the Qt menus of every window. Each attached View builds QActions from
 * the model's root and keeps weak links from each action back to its item. A model change
 * schedules one SyncNow per event-loop turn, which copies text, check, visibility and enabled
 * state into the linked actions. Before a menu opens or a shortcut runs, UpdateEnabling resets
 * enabled states and lets the focused control, the front window and the application enable their
 * own items. Menu clicks and shortcuts both run items by name through DispatchItem.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "platform/framework/Application.h"
#include "platform/framework/Control.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/EditField.h"
#include "platform/framework/MenuSystem_p.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/WrappingMenuBar_p.h"

namespace platform::MenuSystem {

namespace {

// Either side can go away on its own: the QPointer goes null when Qt deletes the action, and the
// weak_ptr expires when the item leaves the model. SyncNow skips a link in either case.
struct ActionLink {
    QPointer<QAction> action;
    std::weak_ptr<MenuItem> item;
};

// bar becomes null once the window's menu bar widget is destroyed; AttachView removes such views.
struct View {
    QPointer<WrappingMenuBar> bar;
    MenuItemPtr root;
    std::vector<ActionLink> links;
};

std::vector<View>& Views() {
    static std::vector<View> views;
    return views;
}

// g_syncScheduled folds many ModelChanged calls into a single SyncNow. g_enabling stops
// UpdateEnabling from running again while it is already running.
bool g_syncScheduled = false;
bool g_enabling = false;

struct Combo {
    int key = 0;
    Qt::KeyboardModifiers mods;
    bool valid = false;
};

// Splits on '+', but a '+' that arrives while the current part is empty is kept as a character. So
// "Cmd++" traces as parts "Cmd" and "+", and the key is "+".
Combo Parse(const std::string& shortcut) {
    Combo c;
    if (shortcut.empty()) {
        return c;
    }
    std::vector<std::string> parts;
    std::string cur;
    for (std::size_t i = 0; i < shortcut.size(); ++i) {
        char ch = shortcut[i];
        if (ch == '+' && !cur.empty()) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    std::string key = parts.back();
    parts.pop_back();
    for (const auto& m : parts) {
        // "Cmd" maps to the Ctrl key and "Control" to Meta. Unknown modifier names are ignored.
        if (m == "Cmd" || m == "Command") {
            c.mods |= Qt::ControlModifier;
        } else if (m == "Shift") {
            c.mods |= Qt::ShiftModifier;
        } else if (m == "Option" || m == "Alt" || m == "Opt") {
            c.mods |= Qt::AltModifier;
        } else if (m == "Control" || m == "Ctrl") {
            c.mods |= Qt::MetaModifier;
        }
    }
    // Only a single-character key is valid; something like "F5" leaves valid false. Lower-case
    // letters are raised to upper case because Qt's letter key codes are the upper-case letters.
    if (key.size() == 1) {
        char k = key[0];
        if (k >= 'a' && k <= 'z') {
            k = static_cast<char>(k - 'a' + 'A');
        }
        c.key = static_cast<unsigned char>(k);
        c.valid = true;
    }
    return c;
}

bool Matches(const Combo& c, const QKeyEvent* e) {
    if (!c.valid) {
        return false;
    }
    // Other modifier flags, such as the keypad flag, are masked off. The four that remain must
    // match exactly.
    Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != c.mods) {
        return false;
    }
    // Qt names a letter key by its upper-case letter whether Shift is held or not, so a
    // combination with Shift matches too. A shifted symbol ("!" for Shift+1) has its own key code
    // and is not matched against the unshifted one: no shortcut of the program is such a key.
    return e->key() == c.key;
}

Control* FocusedControl() {
    // Walks up from the focus widget to the nearest widget tagged with a platformControl pointer,
    // and stops at the window's edge.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        QVariant v = w->property("platformControl");
        if (v.isValid()) {
            return static_cast<Control*>(v.value<void*>());
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// Visits items in pre-order. Depth 0 is the root's direct children, which are the menus
// themselves.
void ForEach(const MenuItemPtr& root, const std::function<void(const MenuItemPtr&, int depth)>& fn,
             int depth = 0) {
    for (int i = 0; i < root->Count(); ++i) {
        auto item = root->Item(i);
        fn(item, depth);
        ForEach(item, fn, depth + 1);
    }
}

QString LabelFor(const MenuItem& item) {
    QString text = QString::fromStdString(item.Text());
    std::string sc = DisplayShortcut(item.KeyboardShortcut());
    if (!sc.empty()) {
        // Shown in the menu's shortcut column; Qt itself registers no shortcut for it, so the
        // framework's own matching (in every window) stays the only road.
        text += "\t" + QString::fromStdString(sc);
    }
    return text;
}

void SyncNow() {
    // The flag is cleared first, so a model change made during the sync schedules another sync.
    g_syncScheduled = false;
    for (auto& v : Views()) {
        for (auto& link : v.links) {
            auto item = link.item.lock();
            if (!item || !link.action) {
                continue;
            }
            QAction* a = link.action;
            // Separators get only visibility and enabled state. An item is made checkable only
            // while it is checked.
            if (!item->IsSeparator()) {
                a->setText(LabelFor(*item));
                a->setCheckable(item->Checked());
                a->setChecked(item->Checked());
            }
            a->setVisible(item->Visible());
            a->setEnabled(item->Enabled());
        }
    }
}

QMenu* BuildMenu(View& view, const MenuItemPtr& menuItem, QWidget* parent,
                 std::vector<MenuItemPtr>& appItems);

void AddItem(View& view, QMenu* menu, const MenuItemPtr& item) {
    QAction* a = nullptr;
    if (item->IsSeparator()) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(LabelFor(*item));
        std::string name = item->Name();
        // The trigger captures the item's name, not the item, so the name is looked up through
        // DispatchItem only when the action runs.
        QObject::connect(a, &QAction::triggered, [name] { Dispatch([name] { DispatchItem(name); }); });
    }
    view.links.push_back({a, item});
}

QMenu* BuildMenu(View& view, const MenuItemPtr& menuItem, QWidget* parent,
                 std::vector<MenuItemPtr>& appItems) {
    // Every menu brings enabling and labels up to date just before it opens.
    auto* menu = new QMenu(QString::fromStdString(menuItem->Text()), parent);
    QObject::connect(menu, &QMenu::aboutToShow, [] {
        UpdateEnabling();
        SyncNow();
    });
    for (int i = 0; i < menuItem->Count(); ++i) {
        auto item = menuItem->Item(i);
        // ApplicationMenu items are collected for the program-name menu instead of being added
        // here.
        if (item->Kind() == MenuItemKind::ApplicationMenu) {
            appItems.push_back(item);
            continue;
        }
        AddItem(view, menu, item);
    }
    return menu;
}

void Build(View& view) {
    WrappingMenuBar* bar = view.bar;
    // A rebuild drops the old links first.
    view.links.clear();
    std::vector<MenuItemPtr> appItems;
    std::vector<QMenu*> menus;
    for (int i = 0; i < view.root->Count(); ++i) {
        auto m = view.root->Item(i);
        QMenu* qm = BuildMenu(view, m, bar, appItems);
        menus.push_back(qm);
        // Each menu's own action is linked too, so a top-level menu's title, visibility and
        // enabled state also follow the model.
        view.links.push_back({qm->menuAction(), m});
    }
    // The application menu, under the program's name, comes first.
    if (!appItems.empty()) {
        auto* appMenu = new QMenu(QApplication::applicationName(), bar);
        QObject::connect(appMenu, &QMenu::aboutToShow, [] {
            UpdateEnabling();
            SyncNow();
        });
        for (const auto& item : appItems) {
            AddItem(view, appMenu, item);
        }
        menus.insert(menus.begin(), appMenu);
    }
    bar->SetMenus(menus);
    SyncNow();
}

} // namespace

// Modifiers always come out in the order Meta, Ctrl, Alt, Shift. For example, "Cmd+Shift+s" gives
// "Ctrl+Shift+S". An invalid shortcut gives "".
std::string DisplayShortcut(const std::string& shortcut) {
    Combo c = Parse(shortcut);
    if (!c.valid) {
        return {};
    }
    std::string out;
    if (c.mods & Qt::MetaModifier) {
        out += "Meta+";
    }
    if (c.mods & Qt::ControlModifier) {
        out += "Ctrl+";
    }
    if (c.mods & Qt::AltModifier) {
        out += "Alt+";
    }
    if (c.mods & Qt::ShiftModifier) {
        out += "Shift+";
    }
    out += static_cast<char>(c.key);
    return out;
}

void ModelChanged() {
    // Without a Qt application nothing is scheduled. The zero-delay timer runs the sync on the
    // next turn of the event loop.
    if (g_syncScheduled || !QCoreApplication::instance()) {
        return;
    }
    g_syncScheduled = true;
    QTimer::singleShot(0, [] { SyncNow(); });
}

void UpdateEnabling() {
    Application* app = TheApplication();
    if (!app || !app->MenuBar || g_enabling) {
        return;
    }
    g_enabling = true;
    // Menus (depth 0) are always enabled. Every other item falls back to its AutoEnable setting
    // before the handlers get their turn.
    ForEach(app->MenuBar, [](const MenuItemPtr& item, int depth) {
        if (depth == 0) {
            item->SetEnabled(true); // the menus themselves
        } else {
            item->SetEnabled(item->AutoEnable());
        }
    });
    Control* focused = FocusedControl();
    // A focused text field offers Cut, Copy, Paste and Clear by itself, as its shortcuts do.
    if (auto* field = dynamic_cast<EditField*>(focused)) {
        ForEach(app->MenuBar, [field](const MenuItemPtr& item, int depth) {
            if (depth > 0 && EditField::IsEditCommand(item->Name()) &&
                field->CanDoEditCommand(item->Name())) {
                item->SetEnabled(true);
            }
        });
    }
    if (focused) {
        Dispatch([focused] { focused->Event_EnableMenuItems(); });
    }
    if (Window* w = FrontWindow()) {
        Dispatch([w] { w->Event_EnableMenuItems(); });
    }
    Dispatch([app] { app->Event_EnableMenuItems(); });
    g_enabling = false;
    SyncNow();
}

bool DispatchItem(const std::string& itemName) {
    // The focused control's own handler goes first. A focused edit field then handles the standard
    // edit commands, then the front window, then the application.
    if (Control* c = FocusedControl(); c && c->HasMenuHandler(itemName)) {
        c->RunMenuHandler(itemName);
        return true;
    }
    if (auto* field = dynamic_cast<EditField*>(FocusedControl());
        field && EditField::IsEditCommand(itemName) && field->CanDoEditCommand(itemName)) {
        field->DoEditCommand(itemName);
        return true;
    }
    if (Window* w = FrontWindow(); w && w->HasMenuHandler(itemName)) {
        w->RunMenuHandler(itemName);
        return true;
    }
    // While a modal window is up, items not taken by the control or window above it go unhandled.
    if (ModalWindowActive()) {
        return false;
    }
    if (Application* app = TheApplication(); app && app->HasMenuHandler(itemName)) {
        app->RunMenuHandler(itemName);
        return true;
    }
    return false;
}

void AttachView(WrappingMenuBar* bar, const MenuItemPtr& root) {
    if (!bar || !root) {
        return;
    }
    auto& views = Views();
    // Views whose bar has been destroyed are pruned here, before the new view is added.
    views.erase(std::remove_if(views.begin(), views.end(), [](const View& v) { return !v.bar; }),
                views.end());
    views.push_back(View{bar, root, {}});
    Build(views.back());
}

bool HandleShortcut(QKeyEvent* event, bool isOverride) {
    Application* app = TheApplication();
    if (!app || !app->MenuBar) {
        return false;
    }
    // A press without Ctrl or Meta is turned down straight away, before the tree is searched.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        return false; // every menu shortcut holds Command
    }
    MenuItemPtr found;
    // The first visible, non-separator item in pre-order with a matching shortcut wins, so a
    // duplicated shortcut runs the earlier item.
    ForEach(app->MenuBar, [&](const MenuItemPtr& item, int depth) {
        if (!found && depth > 0 && item->Visible() && !item->IsSeparator() &&
            Matches(Parse(item->KeyboardShortcut()), event)) {
            found = item;
        }
    });
    if (!found) {
        return false;
    }
    // Enabling is recomputed first, so a disabled item's shortcut does nothing and the key goes on
    // to the widget.
    UpdateEnabling();
    if (!found->Enabled()) {
        return false;
    }
    // For a shortcut override, returning true only claims the key; the item runs on the key press
    // that follows.
    if (isOverride) {
        return true;
    }
    std::string name = found->Name();
    Dispatch([name] { DispatchItem(name); });
    return true;
}

} // namespace platform::MenuSystem
