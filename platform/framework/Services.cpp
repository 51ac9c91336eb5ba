#include "platform/framework/Services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/framework/DisplayLoss_p.h"
#include "platform/framework/NestedLoops_p.h"
#include "platform/framework/SaveFileDialog_p.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform {

namespace {
std::unique_ptr<X11Services> g_services;
bool g_tried = false;
} // namespace

void ReleaseX11() {
    WindowEventPump::Shutdown();
    g_services.reset();
    g_tried = false;
}

X11Services* X11() {
    auto& services = g_services;
    bool& tried = g_tried;
    if (!tried) {
        tried = true;
        try {
            services = std::make_unique<X11Services>();
            services->display.SetConnectionLostHandler([] { NoteDisplayLost(); });
        } catch (const std::exception&) {
            services.reset();
        }
    }
    return services.get();
}

namespace {
// The readings of the InputPoll in force, made at their first use in it.
struct PollReadings {
    int depth = 0;
    std::optional<x11::KeyboardState> keys;
    std::optional<x11::Pointer::Position> pointer;
};
PollReadings g_poll;

// The keys down now, or as the poll in force read them; nil without a display.
std::optional<x11::KeyboardState> Keys() {
    X11Services* x = X11();
    if (!x) {
        return std::nullopt;
    }
    if (g_poll.depth == 0) {
        return x->keyboard.Snapshot();
    }
    if (!g_poll.keys) {
        // On the trail's connection: the combination's states in the same poll end with this
        // reading and ask the server nothing more.
        g_poll.keys = x->trail.Read();
    }
    return g_poll.keys;
}

x11::Pointer::Position PointerPosition() {
    X11Services* x = X11();
    if (!x) {
        return {};
    }
    if (g_poll.depth == 0) {
        return x->pointer.Get();
    }
    if (!g_poll.pointer) {
        g_poll.pointer = x->pointer.Get();
    }
    return *g_poll.pointer;
}
} // namespace

InputPoll::InputPoll() {
    ++g_poll.depth;
}

InputPoll::~InputPoll() {
    if (--g_poll.depth == 0) {
        g_poll.keys.reset();
        g_poll.pointer.reset();
    }
}

namespace Keyboard {
bool AsyncKeyDown(int macKeyCode) {
    auto keys = Keys();
    return keys && keys->KeyDown(macKeyCode);
}
bool AsyncCommandKey() {
    auto keys = Keys();
    return keys && keys->CommandKey();
}
bool AsyncOptionKey() {
    auto keys = Keys();
    return keys && keys->OptionKey();
}
bool AsyncControlKey() {
    auto keys = Keys();
    return keys && keys->ControlKey();
}
bool AsyncShiftKey() {
    auto keys = Keys();
    return keys && keys->ShiftKey();
}

std::vector<Modifiers> ModifierStatesSince(std::uint64_t run) {
    static std::uint64_t lastRun = 0;
    X11Services* x = X11();
    if (!x) {
        return {Modifiers{}};
    }
    // In a poll the keys are read once: the states end with the poll's reading.
    auto states = g_poll.depth > 0 && g_poll.keys ? x->trail.TakeToLastRead() : x->trail.Take();
    if (g_poll.depth > 0 && !g_poll.keys) {
        g_poll.keys = states.back();
    }
    if (run != lastRun) {
        states.erase(states.begin(), states.end() - 1);
        lastRun = run;
    }
    std::vector<Modifiers> out;
    out.reserve(states.size());
    for (const auto& s : states) {
        out.push_back({s.CommandKey(), s.OptionKey(), s.ControlKey(), s.ShiftKey()});
    }
    return out;
}
} // namespace Keyboard

namespace System {
int MouseX() {
    return PointerPosition().x;
}
int MouseY() {
    return PointerPosition().y;
}
} // namespace System

namespace {
QList<QScreen*> OrderedScreens() {
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        list.removeAll(primary);
        list.prepend(primary);
    }
    return list;
}

QWidget* DialogParent() {
    Window* w = FrontWindow();
    return w ? static_cast<QWidget*>(w->impl().top) : nullptr;
}

QString FilterFor(const FileType& type) {
    auto exts = type.ExtensionList();
    if (exts.empty()) {
        return {};
    }
    QStringList patterns;
    for (const auto& e : exts) {
        patterns << "*" + QString::fromStdString(e);
    }
    return QString::fromStdString(type.Name) + " (" + patterns.join(' ') + ")";
}
} // namespace

int ScreenCount() {
    return static_cast<int>(QGuiApplication::screens().size());
}

ScreenRect Screen(int index) {
    auto list = OrderedScreens();
    if (index < 0 || index >= list.size()) {
        return {};
    }
    QRect g = list[index]->geometry();
    QRect a = list[index]->availableGeometry();
    return {g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height()};
}

void MsgBox(const std::string& text) {
    // A hidden window (the main window during a recording) is no parent for a message: the box
    // would be placed and stacked for a window that is not on screen.
    QWidget* parent = DialogParent();
    if (parent && !parent->isVisible()) {
        parent = nullptr;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(QString::fromStdString(text));
    // A message must show above everything, the full-desktop region window included.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    NestedLoops::HandlingLevel nested;
    box.exec();
}

bool ModalDialogOpen() {
    return ModalWindowActive() || QApplication::activeModalWidget() != nullptr;
}

void ReportFailure(const std::string& what, const std::string& reason) {
    if (reason.empty()) {
        std::fprintf(stderr, "tillowen: %s\n", what.c_str());
    } else {
        std::fprintf(stderr, "tillowen: %s: %s\n", what.c_str(), reason.c_str());
    }
}

void Beep() {
    QApplication::beep();
}

void ShowURL(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

namespace {
// Where a dialog opens: `startIn` while it is a folder, else empty (the dialog's own choice).
QString StartFolder(const FolderItemPtr& startIn) {
    std::error_code ec;
    if (startIn && std::filesystem::is_directory(startIn->Path(), ec)) {
        return QString::fromStdString(startIn->Path().string());
    }
    return {};
}
} // namespace

FolderItemPtr GetOpenFolderItem(const FileType& filter, const FolderItemPtr& startIn) {
    QString f =
        QFileDialog::getOpenFileName(DialogParent(), QString(), StartFolder(startIn), FilterFor(filter));
    return f.isEmpty() ? nullptr : GetFolderItem(f.toStdString());
}

FolderItemPtr GetSaveFolderItem(const FileType& filter, const std::string& defaultName,
                                const FolderItemPtr& startIn) {
    const QString dir = StartFolder(startIn);
    const QString name = QString::fromStdString(defaultName);
    const std::string suffix = QFileInfo(name).suffix().toStdString();
    // The dialog adds the extension to a name without a dot; one ending in a dot ("clip.") has no
    // extension either and gets it here. Both happen before the dialog asks whether to replace a
    // file, so the file it asked about is the one written.
    const auto naming = [suffix](const std::filesystem::path& chosen) {
        const std::string typed = chosen.filename().string();
        if (suffix.empty() || typed.empty() || typed.back() != '.') {
            return chosen;
        }
        return chosen.parent_path() / (typed + suffix);
    };
    QString start = dir.isEmpty() ? name : QDir(dir).filePath(name);
    while (true) {
        SaveFileDialog dialog(DialogParent(), QString(), start, FilterFor(filter), naming);
        dialog.setDefaultSuffix(QString::fromStdString(suffix));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return nullptr;
        }
        const std::filesystem::path selected = dialog.selectedFiles().constFirst().toStdString();
        if (selected.empty()) {
            return nullptr;
        }
        const std::filesystem::path chosen = naming(selected);
        std::error_code ec;
        // The desktop's own dialog asked about the name as typed: a file under the name written
        // is replaced only once the dialog, offering that name, has asked about it.
        if (chosen == selected || !std::filesystem::exists(chosen, ec)) {
            return GetFolderItem(chosen.string());
        }
        start = QString::fromStdString(chosen.string());
    }
}

FolderItemPtr SelectFolder(const FolderItemPtr& startIn) {
    QString f = QFileDialog::getExistingDirectory(DialogParent(), QString(), StartFolder(startIn));
    return f.isEmpty() ? nullptr : GetFolderItem(f.toStdString());
}

FolderItemPtr PicturesFolder() {
    // Qt reads XDG_PICTURES_DIR from the user's user-dirs.dirs.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return FolderItem::FromPath(pictures.toStdString());
    }
    return FolderItem::FromPath(QDir::homePath().toStdString());
}

int MenuBarHeightMBS() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) {
        return 0;
    }
    return std::max(0, s->availableGeometry().top() - s->geometry().top());
}

} // namespace platform
