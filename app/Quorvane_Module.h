#pragma once
// The program-wide settings and state, and the helpers every window shares: the scratch folder,
// folder deletion, bringing the program to the front, the movie windows' visibility, the size of
// the desktop and fitting a size or a picture into a box. The preferences file and the cursor
// files are read and written here too (Preferences.cpp, cursors/CursorFile.cpp).

#include <array>
#include <memory>
#include <string>

#include "platform/Framework.h"

class ActionClass;

namespace Quorvane_Module {

inline platform::FolderItemPtr SaveFolder;
inline std::string SelectedCursor;
inline double CursorOffsetX = 0;
inline double CursorOffsetY = 0;
inline bool KeyCommand = false;
inline bool KeyOption = false;
inline bool KeyControl = false;
inline bool KeyShift = false;
// Element 0: the snapshot taken when a recording starts; 1 to 12: the actions of F1 to F12.
inline std::array<std::shared_ptr<ActionClass>, 13> KeyActions;
inline bool useCameraFrame = false;
inline bool captured = false;
inline bool actionWinActivate = false;
inline bool screenSelectionVisible = false;
inline std::string audioSettings;
inline bool AcceptAgreement = false;

// The folder "Quorvane Scratch" in the Preferences folder, made when missing.
platform::FolderItemPtr ScratchFolder();
// Deletes a folder with everything in it; a link inside is removed, never followed.
void DeleteFolder(const platform::FolderItemPtr& folder);
// Makes this program the front process.
void Activate();
void HideMovieWindows();
void ShowMovieWindows();
// The right and bottom edges of the desktop over all screens.
int ScreenWidth();
int ScreenHeight();
// Shrinks a size to fit the box, keeping its proportions; never enlarges.
void SetScaleFitSize(int& width, int& height, int maxWidth, int maxHeight);
// Paints the canvas black and draws the picture on it, shrunk to fit and centred.
void ScaleFit2(const platform::PicturePtr& picture, platform::Canvas& canvas);

// The preferences file "Tillowen Prefs".
void SavePref();
void LoadPref();

} // namespace Quorvane_Module
