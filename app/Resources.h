#pragma once
// The pictures, the sound and the pointer shape shipped beside the program, each loaded on first
// use and kept for the rest of the run.

#include "platform/Framework.h"

namespace Resources {

platform::PicturePtr CursorPic();         // the built-in pointer picture
platform::PicturePtr CursorMask();        // its mask (black opaque)
platform::SoundPtr record();              // played when a recording starts and stops
platform::PicturePtr desktopbackground(); // backdrop of the cursor editor's preview
platform::PicturePtr Tillowen_Icon();     // the About box's icon
platform::MouseCursorShape None();        // the empty pointer of the full-screen view

void Release();

} // namespace Resources
