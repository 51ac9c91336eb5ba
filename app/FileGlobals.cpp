/*
 * Works on file names whose lengths count characters, not bytes: text is decoded from UTF-8 into
 * code points to be measured or cut, then encoded back. GetUniqueName asks FileNameExists whether
 * any entry in the folder has the same cut stem, ignoring extensions. When the name is taken, it
 * strips trailing digits and spaces and tries " 02", " 03" and so on until it finds a free name,
 * cutting the base so that the whole name stays within 30 characters.
 */
#include "app/FileGlobals.h"

#include <cstdio>

namespace FileGlobals {

namespace {

constexpr int kNameLimit = 30;

// Names are counted in characters, not bytes: UTF-8 text is taken apart at character boundaries.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        // A byte from 0x80 to 0xBF has no lead-byte role and becomes a code point of its own
        // value. For "é" (C3 A9): extra is 1, cp is C3 & 1F = 3, then (3 << 6) | 29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0) {
            cp = c & (0x3F >> extra);
            // A sequence cut short at the end of the string keeps only the bytes present, and i
            // then steps past the end, which ends the outer loop.
            for (int k = 1; k <= extra && i + k < s.size(); ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            }
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

int Len(const std::string& s) {
    return static_cast<int>(Decode(s).size());
}

std::string Left(const std::string& s, int n) {
    std::u32string d = Decode(s);
    // A negative count, as from GetTrimName with k above 30, gives the empty string.
    if (n < 0) {
        n = 0;
    }
    if (static_cast<std::size_t>(n) < d.size()) {
        d.resize(static_cast<std::size_t>(n));
    }
    return Encode(d);
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsWhite(s[a])) {
        ++a;
    }
    while (b > a && IsWhite(s[b - 1])) {
        --b;
    }
    return s.substr(a, b - a);
}

// The whole name is first cut to 30 minus the extension's length, then its extension is dropped.
// For "Clip.mov" that is Left(name, 26), which leaves it whole, and the result is "Clip".
std::string CutStem(const std::string& name) {
    std::string e = GetExtension(name);
    return GetNameNoExtension(GetTrimName(name, Len(e)));
}

std::string Number(int n) {
    char buf[16];
    // Two digits at least: 2 gives "02", 10 gives "10", 100 gives "100".
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

} // namespace

std::string GetExtension(const std::string& name) {
    // The extension keeps its dot; a name with no dot has none, and ".x" is all extension.
    auto pos = name.rfind('.');
    if (pos == std::string::npos) {
        return {};
    }
    return name.substr(pos);
}

std::string GetNameNoExtension(const std::string& name) {
    return name.substr(0, name.size() - GetExtension(name).size());
}

std::string GetTrimName(const std::string& name, int k) {
    return Left(name, kNameLimit - k);
}

std::string trimNumber(const std::string& stem) {
    std::string t = Trim(stem);
    // Trailing digits and spaces go together: "Movie 02" becomes "Movie", and "2001" becomes
    // empty.
    while (!t.empty() && ((t.back() >= '0' && t.back() <= '9') || t.back() == ' ')) {
        t.pop_back();
    }
    return Trim(t);
}

bool FileNameExists(const std::string& name, const platform::FolderItem& folder) {
    std::string wanted = CutStem(name);
    for (int i = 1; i <= folder.Count(); ++i) {
        auto entry = folder.Item(i);
        if (entry && CutStem(entry->Name()) == wanted) {
            return true;
        }
    }
    return false;
}

std::string GetUniqueName(const std::string& name, const platform::FolderItem& folder) {
    if (!FileNameExists(name, folder)) {
        return name;
    }
    std::string base = trimNumber(GetNameNoExtension(name));
    std::string ext = GetExtension(name);
    // For a taken "Movie.mov", the first candidate is "Movie 02.mov". Past 30 characters, the base
    // is cut to 30 minus the suffix length, so with " 02.mov" (7 characters) it keeps 23.
    for (int n = 2;; ++n) {
        std::string suffix(" ");
        suffix += Number(n);
        suffix += ext;
        std::string candidate = base + suffix;
        if (Len(candidate) > kNameLimit) {
            candidate = Left(base, kNameLimit - Len(suffix)) + suffix;
        }
        if (!FileNameExists(candidate, folder)) {
            return candidate;
        }
    }
}

} // namespace FileGlobals
