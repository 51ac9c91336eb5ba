#include "cursors/CursorFile.h"

#include <algorithm>
#include <cmath>

#include "app/Quorvane_Module.h"

using namespace platform;

namespace Quorvane_Module {

FolderItemPtr CursorFolder() {
    auto f = Need(SpecialFolder::ApplicationFolder()).Child("Cursors");
    if (f && !f->Exists()) {
        f->CreateAsFolder();
    }
    return f;
}

namespace {

// An offset as the pointer picture can use it: one that is no number would throw the picture off
// every frame, and one beyond any screen's coordinates would overflow the drawing's arithmetic.
// Either way the picture lands nowhere on screen, so nothing the user could see changes.
double UsableOffset(double offset) {
    constexpr double kFarthest = 32767; // the farthest coordinate of an X11 screen
    return std::isfinite(offset) ? std::clamp(offset, -kFarthest, kFarthest) : 0.0;
}

bool HasZeroByte(const std::string& bytes) {
    return bytes.find('\0') != std::string::npos;
}

void ReadPixels(BinaryStream& s, Picture& p, int w, int h) {
    std::string bytes = s.Read(static_cast<std::int64_t>(w) * h * 3);
    std::size_t i = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            auto r = static_cast<unsigned char>(bytes[i]);
            auto g = static_cast<unsigned char>(bytes[i + 1]);
            auto b = static_cast<unsigned char>(bytes[i + 2]);
            i += 3;
            p.SetPixel(x, y, RGB(r, g, b));
        }
    }
}
} // namespace

PicturePtr LoadCursor(const FolderItemPtr& item, std::string* why) {
    auto refuse = [why](std::string reason) -> PicturePtr {
        if (why) {
            *why = std::move(reason);
        }
        return nullptr;
    };
    if (!item || !item->Exists()) {
        return refuse("its file is gone");
    }
    std::string reason;
    auto s = item->OpenAsBinaryFile(false, &reason);
    if (!s) {
        return refuse("its file cannot be read" + (reason.empty() ? std::string() : ": " + reason));
    }
    std::int64_t length = s->Length();
    const std::string header = s->Read(20);
    s->SetPosition(0);
    double ox = s->ReadDouble();
    double oy = s->ReadDouble();
    int w = s->ReadInt16();
    int h = s->ReadInt16();
    // Only a file of exactly the size its width and height give is a cursor file, and only a
    // size a pointer picture can have: a sparse file can claim 32767 x 32767 at little cost.
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    const bool sizeFits = w >= 1 && h >= 1 && w <= kLargestCursorSide && h <= kLargestCursorSide;
    if (length >= 20 && (!sizeFits || length != 20 + 6LL * w * h) && !HasZeroByte(header)) {
        // Text holds no zero byte (random bytes seldom do); a cursor's header always has some:
        // its offsets are short binary fractions and its sizes small.
        return refuse("it is not a cursor file");
    }
    if (length < 20 || w < 1 || h < 1) {
        return refuse("its file is damaged: it holds no picture");
    }
    if (w > kLargestCursorSide || h > kLargestCursorSide) {
        return refuse("its file is damaged: its picture of " + size + " is larger than a cursor can be (" +
                      std::to_string(kLargestCursorSide) + " pixels a side)");
    }
    if (length != 20 + 6LL * w * h) {
        return refuse("its file is damaged: it holds " + std::to_string(length) +
                      " bytes where a picture of " + size + " takes " + std::to_string(20 + 6LL * w * h));
    }
    auto pic = std::make_shared<Picture>(w, h);
    ReadPixels(*s, *pic, w, h);
    Picture mask(w, h);
    ReadPixels(*s, mask, w, h);
    Need(pic->Mask(true)).Graphics().DrawPicture(mask, 0, 0);
    CursorOffsetX = UsableOffset(ox);
    CursorOffsetY = UsableOffset(oy);
    return pic;
}

PicturePtr LoadCursor2(const FolderItemPtr& item, std::string* why) {
    double ox = CursorOffsetX, oy = CursorOffsetY;
    auto pic = LoadCursor(item, why);
    CursorOffsetX = UsableOffset(ox);
    CursorOffsetY = UsableOffset(oy);
    return pic;
}

PicturePtr ScaleFitImage(const PicturePtr& picture, int maxWidth, int maxHeight) {
    if (!picture) {
        return nullptr;
    }
    int w = picture->Width(), h = picture->Height();
    double rx = static_cast<double>(w) / maxWidth, ry = static_cast<double>(h) / maxHeight;
    if (rx > 1 || ry > 1) {
        double r = rx > ry ? rx : ry;
        w = ToInteger(w / r);
        h = ToInteger(h / r);
    }
    auto out = std::make_shared<Picture>(w, h);
    out->Graphics().DrawPicture(*picture, 0, 0, w, h, 0, 0, picture->Width(), picture->Height());
    if (const Picture* m = picture->Mask()) {
        Need(out->Mask(true)).Graphics().DrawPicture(*m, 0, 0, w, h, 0, 0, m->Width(), m->Height());
    }
    return out;
}

} // namespace Quorvane_Module
