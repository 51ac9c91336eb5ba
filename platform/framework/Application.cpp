#include "platform/framework/Application.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "platform/framework/Activation_p.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/DisplayLoss_p.h"
#include "platform/framework/KeyEvents_p.h"
#include "platform/framework/MenuSystem_p.h"
#include "platform/framework/NestedLoops_p.h"
#include "platform/framework/PictureImpl_p.h"
#include "platform/framework/Services.h"
#include "platform/framework/SingleInstance.h"
#include "platform/framework/TerminationSignals.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform {

namespace {

std::unique_ptr<Application> g_app;
bool g_quitting = false;
bool g_quitWaiting = false; // a quit asked for while a handler waits in a nested loop
SingleInstance* g_instance = nullptr;

// Documents a later start handed over: opened, then the program comes to the front as a
// program started again does.
void OpenHandedOver(const std::vector<std::string>& paths) {
    Application* app = TheApplication();
    if (!app || g_quitting) {
        return;
    }
    for (const auto& p : paths) {
        Dispatch([app, &p] { app->Event_OpenDocument(GetFolderItem(p)); });
    }
    Dispatch([app] { app->Event_Activate(); });
    app->SetFrontmostMBS(true);
}

// The item of kind Quit at any depth below `item`; nil when there is none.
MenuItemPtr QuitItem(const MenuItemPtr& item) {
    if (!item) {
        return nullptr;
    }
    if (item->Kind() == MenuItemKind::Quit) {
        return item;
    }
    for (int i = 0; i < item->Count(); ++i) {
        if (auto found = QuitItem(item->Item(i))) {
            return found;
        }
    }
    return nullptr;
}

// The end of the session (a signal) quits as the user does: through the application's handler
// of its Quit item, whatever window is in front; a plain quit when it has none.
void QuitAsTheUserDoes() {
    Application* app = TheApplication();
    if (!app || g_quitting) {
        return;
    }
    auto item = QuitItem(app->MenuBar);
    if (item && app->HasMenuHandler(item->Name())) {
        app->RunMenuHandler(item->Name());
    } else {
        app->Quit(0);
    }
}

// QApplication with a backstop: Qt is not exception-safe, so nothing may escape an event.
class FrameworkApplication : public QApplication {
public:
    FrameworkApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        NestedLoops::HandlingLevel delivering;
        bool result = false;
        Dispatch([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

// Application-wide key handling: raw key-down listeners first, then menu shortcuts.
class KeyFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            if (!watched->isWidgetType()) {
                return false;
            }
            auto* ke = static_cast<QKeyEvent*>(event);
            // A key the focus widget ignores travels on to its parents as the same event: the
            // raw listeners see it once.
            bool firstSight = ke != lastKey_ || ke->timestamp() != lastKeyTime_;
            if (event->type() == QEvent::KeyPress && firstSight) {
                lastKey_ = ke;
                lastKeyTime_ = ke->timestamp();
                if (!ke->isAutoRepeat() && KeyEvents::Deliver(ke)) {
                    return true;
                }
            }
            if (QApplication::activePopupWidget()) {
                return false;
            }
            if (event->type() == QEvent::ShortcutOverride) {
                if (MenuSystem::HandleShortcut(ke, true)) {
                    event->accept();
                    return true;
                }
                return false;
            }
            return MenuSystem::HandleShortcut(ke, false);
        }
        return false;
    }

private:
    const QKeyEvent* lastKey_ = nullptr;
    quint64 lastKeyTime_ = 0;
};

// Owned by the Runtime.
FrameworkApplication* g_qapp = nullptr;

} // namespace

Application::Application() = default;
Application::~Application() = default;

Application* TheApplication() {
    return g_app.get();
}

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    menuHandlers_[itemName] = std::move(handler);
}

bool Application::HasMenuHandler(const std::string& itemName) const {
    return menuHandlers_.count(itemName) > 0;
}

bool Application::RunMenuHandler(const std::string& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end()) {
        return false;
    }
    it->second();
    return true;
}

bool Application::QuitWaiting() const {
    return g_quitWaiting;
}

void Application::Quit(int exitCode) {
    if (g_quitting) {
        return;
    }
    if (NestedLoops::HandlerWaiting()) {
        // A handler below waits for a message, a dialog, a modal window or DoEvents, and goes on
        // with its windows when that returns: they must outlive it. Open messages, dialogs and
        // modal windows are cancelled so that it returns soon; the quit runs once nothing waits
        // any more.
        if (!g_quitWaiting) {
            g_quitWaiting = true;
            NestedLoops::WhenUnwound([this, exitCode] {
                g_quitWaiting = false;
                Quit(exitCode);
            });
        }
        NestedLoops::CancelDialogs();
        CancelModalWindows();
        return;
    }
    // Every window may refuse; the first refusal ends the quit.
    for (int i = 0; i < WindowCount(); ++i) {
        auto w = WindowAt(i);
        if (w && w->Event_CancelClose(true)) {
            return;
        }
    }
    g_quitting = true;
    if (g_instance) {
        g_instance->Closing();
    }
    while (WindowCount() > 0) {
        auto w = WindowAt(0);
        CloseWindowForQuit(*w);
    }
    Dispatch([this] { Event_Close(); });
    QCoreApplication::exit(exitCode);
}

void Application::DoEvents(int milliseconds) {
    NestedLoops::HandlingLevel loop;
    if (milliseconds > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool Application::FrontmostMBS() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void Application::SetFrontmostMBS(bool front) {
    if (!front) {
        return;
    }
    for (int i = 0; i < WindowCount(); ++i) {
        auto w = WindowAt(i);
        if (w && w->Visible()) {
            if (QWidget* top = w->impl().top) {
                top->raise();
                top->activateWindow();
            }
            return;
        }
    }
}

void Application::SetMouseCursor(MouseCursorShape shape) {
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
    if (shape == MouseCursorShape::None) {
        QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

void Application::SetWindowIcon(const Picture& icon) {
    const QImage image = CompositedImage(icon);
    if (image.isNull()) {
        return;
    }
    // The sizes task bars and window lists usually draw, so that none has to shrink the large
    // picture itself.
    QIcon set(QPixmap::fromImage(image));
    for (const int size : {16, 24, 32, 48, 64}) {
        if (size < image.width() || size < image.height()) {
            set.addPixmap(
                QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    QApplication::setWindowIcon(set);
}

Runtime::Runtime(int& argc, char** argv, const std::string& applicationName) {
    SurviveBrokenConnections();
    // Window coordinates must be screen pixels: X11 through xcb (XWayland under Wayland), no
    // scaling.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    qapp_ = std::make_unique<FrameworkApplication>(argc, argv);
    g_qapp = static_cast<FrameworkApplication*>(qapp_.get());
    QApplication::setApplicationName(QString::fromStdString(applicationName));
    QApplication::setQuitOnLastWindowClosed(false);
    keyFilter_ = std::make_unique<KeyFilter>();
    g_qapp->installEventFilter(keyFilter_.get());
    WatchForDisplayLoss();
    auto raise = [](void (Application::*event)()) {
        Application* app = TheApplication();
        if (app && !g_quitting) {
            Dispatch([app, event] { (app->*event)(); });
        }
    };
    Activation::Install([raise] { raise(&Application::Event_Activate); },
                        [raise] { raise(&Application::Event_Deactivate); });
    for (int i = 1; i < argc; ++i) {
        documents_.emplace_back(argv[i]);
    }
}

Runtime::~Runtime() {
    signals_.reset();
    // Windows go before the application object, and both before Qt.
    while (WindowCount() > 0) {
        CloseWindowForQuit(*WindowAt(0));
    }
    NestedLoops::ReleaseAll();
    g_app.reset();
    ReleaseX11();
    // The lock goes last: a later start may take over only once this copy has cleaned up.
    g_instance = nullptr;
    instance_.reset();
    keyFilter_.reset();
    g_qapp = nullptr;
    qapp_.reset();
}

void Runtime::SetApplication(std::unique_ptr<Application> app) {
    g_app = std::move(app);
}

int Runtime::Run(const std::function<void()>& startup) {
    std::vector<std::string> paths;
    for (const auto& doc : documents_) {
        std::error_code ec;
        auto abs = std::filesystem::absolute(std::filesystem::path(doc), ec);
        paths.push_back((ec ? std::filesystem::path(doc) : abs).string());
    }
    // Before anything of the program runs: a second copy must not touch the first one's files.
    const std::string name = QApplication::applicationName().toStdString();
    instance_ = std::make_unique<SingleInstance>(QApplication::applicationName().toLower().toStdString());
    std::string reason;
    switch (instance_->Claim(paths, &reason)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Failed:
        // Started from the desktop, nobody reads standard error: the message is shown as well.
        ReportFailure(name + " is already running but did not take the documents", reason);
        MsgBox(name + " is already running but did not take the documents: " + reason + ".");
        return 1;
    case SingleInstance::Role::Unguarded:
        ReportFailure("cannot make sure that only one copy of " + name + " runs", reason);
        break;
    case SingleInstance::Role::First:
        if (instance_->Listen(OpenHandedOver, &reason)) {
            g_instance = instance_.get();
        } else {
            ReportFailure("later starts cannot hand their documents to this copy", reason);
        }
        break;
    }

    // Handled once the event loop runs, also when they come during the start-up.
    signals_ = std::make_unique<TerminationSignals>([] { Dispatch(QuitAsTheUserDoes); });
    Dispatch(startup);
    Application* app = TheApplication();
    if (!app) {
        return 1;
    }
    Dispatch([app] { app->Event_Open(); });
    for (const auto& p : paths) {
        Dispatch([app, &p] { app->Event_OpenDocument(GetFolderItem(p)); });
    }
    if (g_quitting) {
        return 0;
    }
    instance_->Ready();
    return QApplication::exec();
}

} // namespace platform
