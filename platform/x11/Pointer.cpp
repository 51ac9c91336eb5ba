#include "Pointer.h"

#include "detail/XlibNative.h"

namespace platform::x11 {

Pointer::Position Pointer::Get() {
    auto& n = display_.native();
    ::Window rootReturn = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    // Returns false when the pointer is on another screen of the display; the root coordinates
    // are then still those of that screen's root, the best answer there is.
    XQueryPointer(n.dpy(), n.root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

} // namespace platform::x11
