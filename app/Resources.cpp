/*
 * Loads the shipped pictures and the sound on first request and keeps them in one static Held
 * record. Later calls return the kept object. Release drops them all at shut-down.
 */
#include "app/Resources.h"

namespace Resources {

namespace {

struct Held {
    platform::PicturePtr cursorPic, cursorMask, backdrop, icon;
    platform::SoundPtr sound;
    // Set on the first request so that the sound file is looked for at most once, even when it
    // fails to load.
    bool soundTried = false;
};

Held& held() {
    static Held h;
    return h;
}

// A program installed without its resources still runs, but says once what it misses.
platform::FolderItemPtr Folder() {
    auto folder = platform::SpecialFolder::Resources();
    // Static so that a missing folder is reported once per run, however many resources are asked
    // for.
    static bool told = false;
    if (!folder && !told) {
        told = true;
        platform::ReportFailure(
            "the resources folder is missing",
            "looked for resources/ beside the program and share/tillowen/ under its prefix");
    }
    return folder;
}

// A picture that failed to load is looked for again at the next call.
platform::PicturePtr Picture(platform::PicturePtr& slot, const char* file) {
    // An empty slot means not loaded yet or failed before; a successful open fills it, so later
    // calls skip the disk.
    if (!slot) {
        auto folder = Folder();
        if (!folder) {
            return nullptr;
        }
        auto item = folder->Child(file);
        if (item && item->Exists()) {
            slot = platform::Picture::Open(*item);
        }
    }
    return slot;
}

} // namespace

platform::PicturePtr CursorPic() {
    return Picture(held().cursorPic, "CursorPic.png");
}
platform::PicturePtr CursorMask() {
    return Picture(held().cursorMask, "CursorMask.png");
}
platform::PicturePtr desktopbackground() {
    return Picture(held().backdrop, "desktopbackground.png");
}
platform::PicturePtr Tillowen_Icon() {
    return Picture(held().icon, "Tillowen_Icon.png");
}

platform::SoundPtr record() {
    Held& h = held();
    // Unlike the pictures, a missing or unreadable sound is not retried; every later call returns
    // the same empty pointer.
    if (!h.soundTried) {
        h.soundTried = true;
        if (auto folder = Folder()) {
            if (auto item = folder->Child("record.wav"); item && item->Exists()) {
                h.sound = platform::Sound::Open(*item);
            }
        }
    }
    return h.sound;
}

platform::MouseCursorShape None() {
    return platform::MouseCursorShape::None;
}

// Resetting each pointer frees the shared objects unless a caller still holds a copy.
void Release() {
    Held& h = held();
    h.sound.reset();
    h.cursorPic.reset();
    h.cursorMask.reset();
    h.backdrop.reset();
    h.icon.reset();
}

} // namespace Resources
