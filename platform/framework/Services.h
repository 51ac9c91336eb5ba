#pragma once
// Keyboard and pointer polling, screens, message boxes, file dialogs, the beep and web pages.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/FolderItem.h"

namespace platform {

// The keyboard as it is now, whichever program is in front. Mac virtual key codes; Command is
// the Ctrl key, Option Alt, Control the Super (Meta) key.
namespace Keyboard {
bool AsyncKeyDown(int macKeyCode);
bool AsyncCommandKey();
bool AsyncOptionKey();
bool AsyncControlKey();
bool AsyncShiftKey();

// The four modifier keys at one moment.
struct Modifiers {
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;
};
// Every state of the modifier keys since the last call for the same run of polls, oldest first,
// the state now last: a poll that comes late (a busy machine, a long pass) still sees a
// combination held and let go since the poll before. `run` names the polls that follow each
// other (a timer's run, Timer::Run): a call for another run than the last call's gives the state
// now only, so that keys pressed while nothing polled are not taken for presses.
std::vector<Modifiers> ModifierStatesSince(std::uint64_t run);
} // namespace Keyboard

// The pointer position in global pixels, whichever program is in front.
namespace System {
int MouseX();
int MouseY();
} // namespace System

// One poll of the keyboard and the pointer. While one lives, the Keyboard and System calls above
// answer from one reading of the keyboard and one of the pointer, each made at its first use: a
// pass that tests a dozen keys and reads the pointer several times asks the X server once for
// each. Without one, every call asks anew. Scopes may nest; the outermost one's readings count.
// GUI thread.
class InputPoll {
public:
    InputPoll();
    ~InputPoll();
    InputPoll(const InputPoll&) = delete;
    InputPoll& operator=(const InputPoll&) = delete;
};

struct ScreenRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int AvailableLeft = 0, AvailableTop = 0, AvailableWidth = 0, AvailableHeight = 0;
};
// Screens in global pixels, the main screen first.
int ScreenCount();
ScreenRect Screen(int index);

void MsgBox(const std::string& text);
// True while a modal window or dialog of the program is up (a file chooser, a message, a window
// shown with ShowModal): the user is answering it, and nothing else may start.
bool ModalDialogOpen();
// Where a failure is not shown to the user, it is still told: one line on standard error,
// "tillowen: <what>: <reason>" (the reason left out when empty).
void ReportFailure(const std::string& what, const std::string& reason);
void Beep();
void ShowURL(const std::string& url);

// The file dialogs and the folder chooser; nil when the user cancels. Each opens in `startIn`
// when it is given and still a folder. A name typed in the save dialog without an extension gets
// the extension of `defaultName` (the name it offers), before the dialog asks whether to replace
// a file of that name.
FolderItemPtr GetOpenFolderItem(const FileType& filter, const FolderItemPtr& startIn = nullptr);
FolderItemPtr GetSaveFolderItem(const FileType& filter, const std::string& defaultName,
                                const FolderItemPtr& startIn = nullptr);
FolderItemPtr SelectFolder(const FolderItemPtr& startIn = nullptr);
// The user's pictures folder (XDG_PICTURES_DIR, else ~/Pictures) when it is a folder, else the
// home folder.
FolderItemPtr PicturesFolder();

// The height of the area that the desktop's top panel takes (0 without one).
int MenuBarHeightMBS();

} // namespace platform
