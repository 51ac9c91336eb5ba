#pragma once
// The application object, the run time that owns the event loop, and the window list.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FolderItem.h"
#include "platform/framework/MenuItem.h"
#include "platform/framework/Picture.h"
#include "platform/framework/RuntimeException.h"

class QApplication;
class QObject;

namespace platform {

class Window;
class SingleInstance;
class TerminationSignals;

// Pointer shapes the program sets for the whole application.
enum class MouseCursorShape { Standard, None };

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    MenuItemPtr MenuBar;

    // Events, raised by the framework.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual void Event_EnableMenuItems() {}
    virtual void Event_OpenDocument(FolderItemPtr) {}
    // The X display has gone (its server ended or the connection broke). The process ends as soon
    // as this returns, without its clean-up: save what cannot be had again, show nothing, wait for
    // nothing.
    virtual void Event_DisplayLost() {}
    // True when the error is handled; the framework then carries on with the next event.
    virtual bool Event_UnhandledException(const RuntimeException&) { return false; }

    // Menu handlers by item name; a handler returns true when it has handled the command.
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    bool RunMenuHandler(const std::string& itemName);

    // Closes the windows (each may refuse), raises Event_Close and ends the event loop.
    void Quit(int exitCode = 0);
    // True from a quit asked for while a handler waits in a nested loop until that handler has
    // returned and the quit runs.
    bool QuitWaiting() const;
    // Handles pending events; with a positive time, for at most that many milliseconds.
    void DoEvents(int milliseconds = -1);

    // Whether this program is the front application; setting it brings the program forward.
    bool FrontmostMBS() const;
    void SetFrontmostMBS(bool front);

    void SetMouseCursor(MouseCursorShape shape);
    // The picture that stands for the program on each of its windows, ours and the standard
    // dialogs alike (the window's own icon, which task bars show).
    void SetWindowIcon(const Picture& icon);

private:
    std::map<std::string, std::function<bool()>> menuHandlers_;
};

// The one application object, once the start-up routine has handed it over; nil before.
Application* TheApplication();

// The process's framework run time: made first in main, before any window or picture.
class Runtime {
public:
    Runtime(int& argc, char** argv, const std::string& applicationName);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One copy runs per user: when another copy runs, hands it the documents named on the command
    // line and returns 0 at once. Otherwise runs the start-up routine (which must hand over the
    // application object), raises the application's Open event, hands over the documents named
    // on the command line, then runs the event loop until the program quits, opening the
    // documents of later starts and coming to the front for them. SIGTERM, SIGHUP and SIGINT
    // run the application's Quit menu command from the event loop. Returns the exit code.
    int Run(const std::function<void()>& startup);

    static void SetApplication(std::unique_ptr<Application> app);

private:
    std::unique_ptr<QApplication> qapp_;
    std::unique_ptr<QObject> keyFilter_;
    std::vector<std::string> documents_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<TerminationSignals> signals_;
};

// The open windows, frontmost first.
int WindowCount();
std::shared_ptr<Window> WindowAt(int index);

} // namespace platform
