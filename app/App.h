#pragma once
// The application object: start-up defaults, activation, the application-level menu commands,
// opening movies, and shut-down.

#include <memory>
#include <string>

#include "platform/Framework.h"
#include "recording/KeyEvents.h"

class app : public platform::Application {
public:
    bool doneopening = false;
    bool hideGlobalFloating = false;
    // The raw key listener of the region window.
    std::shared_ptr<KeyEvents> myKeyEvents;

    void Event_Open() override;
    void Event_Activate() override;
    void Event_Deactivate() override {}
    void Event_EnableMenuItems() override;
    void Event_Close() override;
    // A document handed over at start: opened as a movie.
    void Event_OpenDocument(platform::FolderItemPtr item) override;
    bool Event_UnhandledException(const platform::RuntimeException& error) override;
    // The display has gone: a running recording is committed into a readable movie.
    void Event_DisplayLost() override;

    bool _AppleAboutBrasquil_Action();
    bool _FileRecord_Action();
    bool _FileStopRecording_Action();
    bool _FileOpenMovie_Action();
    bool _WindowMonitor_Action();
    bool _FileQuit_Action();
    bool _OnlineCheckforUpdate_Action();
    bool _OnlineOtherexcitingproducts_Action();
    bool _WindowBringAlltoFront_Action();
    bool _OnlineOnlineHelp_Action();

    // Opens the movie file in a new movie window, sized to the movie (halved when it would reach
    // past the desktop), marked as just recorded while Quorvane_Module::captured is set. A file
    // that is no movie gets the message "Cannot read that Format"; a nil or missing one nothing.
    void OpenMovie(const platform::FolderItemPtr& f);

    // What the movie windows compress pictures with (Save As, Export) and render at (Export):
    // the capture settings' compressor code and picture rate, as the user has them now.
    struct RenderSettings {
        std::string compression;
        double fps = 0;
    };
    RenderSettings CaptureSettings() const;
};

// The application object.
app& App();
