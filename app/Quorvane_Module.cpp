/*
 * Shared helpers for the program's windows. They make and empty folders on disk, bring the process
 * to the front, and measure the desktop across all screens. They also shrink a size or a picture
 * to fit a box.
 */
#include "app/Quorvane_Module.h"

#include <algorithm>

#include "platform/ProcessManager.h"

namespace Quorvane_Module {

using namespace platform;

FolderItemPtr ScratchFolder() {
    auto prefs = SpecialFolder::Preferences();
    auto f = Need(prefs).Child("Quorvane Scratch");
    Need(f);
    // Creating only when missing lets every caller reuse the same folder across calls and runs.
    if (!f->Exists()) {
        f->CreateAsFolder();
    }
    return f;
}

void DeleteFolder(const FolderItemPtr& folder) {
    // A link is not the folder it points to: deleting through it would empty a folder elsewhere.
    if (!folder || folder->Alias() || !folder->Directory()) {
        return;
    }
    int n = folder->Count();
    // Entries are numbered 1 to Count; walking from the last means that if removing one renumbers
    // those after it, none is skipped.
    for (int i = n; i >= 1; --i) {
        auto entry = folder->Item(i);
        if (!entry) {
            continue;
        }
        // Only real subfolders are recursed into; links and files are removed as single entries.
        if (entry->Directory() && !entry->Alias()) {
            DeleteFolder(entry);
        } else {
            entry->Delete();
        }
    }
    // The folder itself goes last, once its contents have been removed.
    folder->Delete();
}

void Activate() {
    // The 8-byte block is filled with the current process's identifier and then handed on
    // unchanged.
    MemoryBlock psn(8);
    GetCurrentProcess(psn);
    SetFrontProcess(psn);
}

int ScreenWidth() {
    int result = 0;
    for (int i = 0; i < ScreenCount(); ++i) {
        ScreenRect s = Screen(i);
        // Screens side by side at 0 to 1920 and 1920 to 3200 give 3200, the far edge rather than a
        // sum of widths.
        result = std::max(result, s.Left + s.Width);
    }
    return result;
}

int ScreenHeight() {
    int result = 0;
    for (int i = 0; i < ScreenCount(); ++i) {
        ScreenRect s = Screen(i);
        result = std::max(result, s.Top + s.Height);
    }
    return result;
}

void SetScaleFitSize(int& width, int& height, int maxWidth, int maxHeight) {
    double rx = static_cast<double>(width) / maxWidth;
    double ry = static_cast<double>(height) / maxHeight;
    // Only the larger ratio is applied, so both sides fit: 3840x2160 into 1920x1200 gives rx 2 and
    // ry 1.8, so r is 2 and the result is 1920x1080.
    if (rx > 1 || ry > 1) {
        double r = std::max(rx, ry);
        width = ToInteger(width / r);
        height = ToInteger(height / r);
    }
}

void ScaleFit2(const PicturePtr& picture, Canvas& canvas) {
    if (!picture) {
        return;
    }
    int cw = canvas.Width(), ch = canvas.Height();
    int w = picture->Width(), h = picture->Height();
    SetScaleFitSize(w, h, cw, ch);
    int x = ToInteger((cw - w) / 2.0);
    int y = ToInteger((ch - h) / 2.0);
    Graphics& g = canvas.Graphics();
    g.ForeColor = RGB(0, 0, 0);
    g.FillRect(0, 0, cw, ch);
    // The whole source picture is drawn into the fitted w by h rectangle at the centring offset,
    // over the black fill.
    g.DrawPicture(*picture, x, y, w, h, 0, 0, picture->Width(), picture->Height());
}

} // namespace Quorvane_Module
