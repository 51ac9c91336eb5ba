/*
 * Holds the four file types as shared pointers that _Initialize creates and _Release drops. Each
 * accessor returns its pointer as it stands, which is null before _Initialize and after _Release.
 * Extensions are semicolon-separated lists, and type and creator are four-character codes.
 */
#include "app/FileTypes.h"

namespace FileTypes {

namespace {
platform::FileTypePtr g_pref, g_movie, g_any, g_cursor;

platform::FileTypePtr Make(const char* name, const char* exts, const char* type, const char* creator) {
    auto t = std::make_shared<platform::FileType>();
    t->Name = name;
    t->Extensions = exts;
    t->MacType = type;
    t->MacCreator = creator;
    return t;
}
} // namespace

void _Initialize() {
    g_pref = Make("Pref", "", "PREF", "QVK2");
    g_movie = Make("video/quicktime", ".moov;.mov;.qt", "MooV", "TVOD");
    g_any = Make("any", "", "????", "????");
    g_cursor = Make("CursorFile", ".kvz", "QVKZ", "QVK2");
}

void _Release() {
    g_pref.reset();
    g_movie.reset();
    g_any.reset();
    g_cursor.reset();
}

platform::FileTypePtr Pref() {
    return g_pref;
}
platform::FileTypePtr VideoQuicktime() {
    return g_movie;
}
platform::FileTypePtr Any() {
    return g_any;
}
platform::FileTypePtr CursorFile() {
    return g_cursor;
}

} // namespace FileTypes
