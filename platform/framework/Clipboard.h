#pragma once
// The system clipboard's picture. Runs on the event loop.

#include "platform/framework/Picture.h"

namespace platform {

class Clipboard {
public:
    // The picture on the clipboard; nil when it holds none.
    PicturePtr Picture() const;
    bool PictureAvailable() const;
    // Puts a copy of the picture on the clipboard, in place of what it held.
    void SetPicture(const platform::Picture& picture);
};

} // namespace platform
