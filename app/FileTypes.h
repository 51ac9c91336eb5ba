#pragma once
// The four kinds of file the program makes and opens.

#include "platform/Framework.h"

namespace FileTypes {

void _Initialize();
void _Release();

platform::FileTypePtr Pref();           // "Pref": the preferences file
platform::FileTypePtr VideoQuicktime(); // "video/quicktime": movies saved from movie windows
platform::FileTypePtr Any();            // "any": every file, for the open dialogs
platform::FileTypePtr CursorFile();     // "CursorFile": cursor files

} // namespace FileTypes
