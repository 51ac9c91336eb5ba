#pragma once
// Cursor files: the pointer pictures drawn into recordings, one file per cursor in the folder
// "Cursors" beside the program. Big-endian: offset x and y (Doubles), width and height (Int16),
// then the image and the mask as red, green, blue bytes, column by column.

#include <string>

#include "platform/Framework.h"

namespace Quorvane_Module {

// The largest pointer picture, in pixels a side: larger ones would cover most of a screen, and
// take seconds and gigabytes to load at every stop. Files that declare more are refused as
// damaged, and the cursor editor makes none.
inline constexpr int kLargestCursorSide = 1024;

// The folder "Cursors" beside the program, made when missing.
platform::FolderItemPtr CursorFolder();
// The cursor's picture with its mask, and its offset into CursorOffsetX/Y; nil (offsets kept)
// for a missing, unreadable or damaged file (one whose length is not what its size gives, or
// whose size is beyond kLargestCursorSide) and for one that is no cursor file at all (text, say);
// `why` then gets the reason, to follow "cannot be used: " ("its file is damaged: ...").
platform::PicturePtr LoadCursor(const platform::FolderItemPtr& item, std::string* why = nullptr);
// LoadCursor that leaves CursorOffsetX/Y as they were.
platform::PicturePtr LoadCursor2(const platform::FolderItemPtr& item, std::string* why = nullptr);
// A new picture with the picture and its mask shrunk to fit the box; never enlarged.
platform::PicturePtr ScaleFitImage(const platform::PicturePtr& picture, int maxWidth, int maxHeight);

} // namespace Quorvane_Module
