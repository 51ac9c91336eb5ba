/*
 * A FolderItem holds nothing but a path. Every query goes to the file system when it is called,
 * and errors are turned into false, 0, -1, an empty string or nil rather than thrown. Streams are
 * opened through OpenRegularFile and handed to a BinaryStream that owns the FILE. SpecialFolder
 * derives standard locations from HOME, the XDG variables, TMPDIR and the executable's own path,
 * creating folders where needed. GetFolderItem and GetTemporaryFolderItem are the free-standing
 * ways to obtain items.
 */
#include "platform/framework/FolderItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/common/RegularFile.h"
#include "platform/framework/BinaryStream.h"

namespace fs = std::filesystem;

namespace platform {

FolderItem::FolderItem(fs::path path) : path_(std::move(path)) {}

std::string FolderItem::Name() const {
    fs::path p = path_;
    // A path ending in a slash, such as "/a/b/", has an empty filename, so the name comes from
    // "/a/b", giving "b". For "/" the result is empty.
    if (!p.has_filename()) {
        p = p.parent_path();
    }
    return p.filename().string();
}

std::string FolderItem::AbsolutePath() const {
    std::error_code ec;
    fs::path abs = fs::absolute(path_, ec);
    // Made absolute against the current folder, with "." and ".." resolved textually without
    // following links: "/a/x/../b" gives "/a/b". If absolute fails, the path as given is
    // normalised.
    return (ec ? path_ : abs).lexically_normal().string();
}

FolderItemPtr FolderItem::Child(const std::string& name) const {
    // Refusing separators, dots and zero bytes keeps the child directly inside this folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || !Directory()) {
        return nullptr;
    }
    return FromPath(path_ / name);
}

FolderItemPtr FolderItem::Parent() const {
    fs::path abs = fs::path(AbsolutePath());
    // The root "/" has no relative part and so no parent; the parent of "/a" is "/".
    if (!abs.has_relative_path()) {
        return nullptr;
    }
    return FromPath(abs.parent_path());
}

bool FolderItem::Exists() const {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link pointing nowhere still counts as
    // existing.
    return fs::exists(fs::symlink_status(path_, ec));
}

bool FolderItem::Directory() const {
    std::error_code ec;
    return fs::is_directory(path_, ec);
}

bool FolderItem::Alias() const {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path_, ec));
}

bool FolderItem::IsRegularFile() const {
    std::error_code ec;
    return fs::is_regular_file(path_, ec);
}

std::int64_t FolderItem::Length() const {
    std::error_code ec;
    auto n = fs::file_size(path_, ec);
    // Any error, including asking a folder for its size, gives 0.
    return ec ? 0 : static_cast<std::int64_t>(n);
}

namespace {
std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // Reading stops at the first error and keeps what was read so far. Sorting by path gives Item
    // a stable order, but Count and Item each re-read the folder, so indices shift if entries
    // change between calls.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

int FolderItem::Count() const {
    if (!Directory()) {
        return 0;
    }
    return static_cast<int>(Entries(path_).size());
}

FolderItemPtr FolderItem::Item(int index) const {
    if (!Directory() || index < 1) {
        return nullptr;
    }
    auto entries = Entries(path_);
    if (static_cast<std::size_t>(index) > entries.size()) {
        return nullptr;
    }
    // Index 1 is the first entry.
    return FromPath(entries[static_cast<std::size_t>(index) - 1]);
}

FolderItemPtr FolderItem::LinkTarget(std::string* reason) const {
    auto fail = [reason](const std::error_code& ec) -> FolderItemPtr {
        if (reason) {
            *reason = ec.message();
        }
        return nullptr;
    };
    std::error_code ec;
    fs::path p = fs::absolute(path_, ec);
    // Linux itself gives up after 40 links.
    for (int hops = 0; !ec && hops < 40; ++hops) {
        // The folder the entry really lies in, every link on its way followed by the system: a
        // "../x" in a linked folder leads up from where the folder really is, not from the link.
        const fs::path name = p.filename();
        // For a path ending in "." or "..", the whole path is canonicalised and the result is
        // returned.
        if (name.empty() || name == "." || name == "..") {
            fs::path folder = fs::weakly_canonical(p, ec);
            return ec ? fail(ec) : FromPath(folder);
        }
        // Canonicalising only the folder follows every link above the entry but leaves the entry
        // itself as it is, so the loop can test it for being a link.
        const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
        if (ec) {
            break;
        }
        p = folder / name;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) {
            return FromPath(p);
        }
        const fs::path next = fs::read_symlink(p, ec);
        // Example: "/home/u/ln" pointing at "../data", where /home/u is a link to /srv/u. The next
        // pass sees "/srv/u/../data", whose folder canonicalises to "/srv", so the result is
        // "/srv/data".
        p = next.is_absolute() ? next : folder / next;
    }
    // Running out of the 40 passes reports a link loop.
    return fail(ec ? ec : std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

bool FolderItem::IsWriteable() const {
    if (Exists()) {
        // An existing item needs write access. A new one needs write and search access to its
        // folder.
        return access(path_.c_str(), W_OK) == 0;
    }
    auto parent = Parent();
    return parent && parent->Directory() && access(parent->Path().c_str(), W_OK | X_OK) == 0;
}

int FolderItem::Permissions() const {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
        return -1;
    }
    // Keeps the permission bits together with setuid, setgid and sticky, and drops the file-type
    // bits.
    return static_cast<int>(st.st_mode & 07777);
}

bool FolderItem::SetPermissions(int mode) const {
    // A negative mode, such as the -1 Permissions reports, is refused.
    return mode >= 0 && chmod(path_.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool FolderItem::Delete(std::string* reason) const {
    std::error_code ec;
    bool removed = fs::remove(path_, ec);
    // remove gives false without an error when nothing was there; that case is reported as "it
    // does not exist".
    if (removed && !ec) {
        return true;
    }
    if (reason) {
        *reason = ec ? ec.message() : std::string("it does not exist");
    }
    return false;
}

bool FolderItem::CreateAsFolder() const {
    std::error_code ec;
    // False when the folder already exists, not only on error.
    return fs::create_directory(path_, ec) && !ec;
}

namespace {
std::string GetAttr(const fs::path& p, const char* name) {
    char buf[16] = {};
    // The l-variants act on a link itself, not on its target. At most 15 bytes are read, and a
    // missing attribute gives an empty string.
    ssize_t n = lgetxattr(p.c_str(), name, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
void SetAttr(const fs::path& p, const char* name, const std::string& code) {
    // Where the file system keeps no extended attributes, the code is simply not kept.
    (void)lsetxattr(p.c_str(), name, code.data(), code.size(), 0);
}
} // namespace

std::string FolderItem::MacType() const {
    return GetAttr(path_, "user.mac.type");
}
std::string FolderItem::MacCreator() const {
    return GetAttr(path_, "user.mac.creator");
}
void FolderItem::SetMacType(const std::string& code) const {
    SetAttr(path_, "user.mac.type", code);
}
void FolderItem::SetMacCreator(const std::string& code) const {
    SetAttr(path_, "user.mac.creator", code);
}

namespace {
std::FILE* OpenStream(const fs::path& path, int flags, const char* mode, std::string* reason) {
    // Made as fopen makes files: readable and writable by all, as far as the umask allows.
    common::UniqueFd fd = common::OpenRegularFile(path.c_str(), flags, reason, nullptr, 0666);
    if (!fd) {
        return nullptr;
    }
    // On failure the UniqueFd still owns the descriptor and closes it. Ownership passes to the
    // stream only once fdopen succeeds.
    std::FILE* f = fdopen(fd.get(), mode);
    if (!f) {
        if (reason) {
            *reason = std::strerror(errno);
        }
        return nullptr;
    }
    fd.Release(); // the stream closes it
    return f;
}
} // namespace

BinaryStreamPtr FolderItem::OpenAsBinaryFile(bool write, std::string* reason) const {
    // Opening for writing does not create the file, so it must already exist.
    std::FILE* f = OpenStream(path_, write ? O_RDWR : O_RDONLY, write ? "r+b" : "rb", reason);
    return f ? std::make_shared<BinaryStream>(f, write) : nullptr;
}

BinaryStreamPtr FolderItem::CreateBinaryFile(const FileType& type, std::string* reason) const {
    // An existing file is truncated. The type and creator codes are set only once the file exists,
    // and failures to set them are ignored.
    std::FILE* f = OpenStream(path_, O_RDWR | O_CREAT | O_TRUNC, "w+b", reason);
    if (!f) {
        return nullptr;
    }
    if (!type.MacType.empty()) {
        SetMacType(type.MacType);
    }
    if (!type.MacCreator.empty()) {
        SetMacCreator(type.MacCreator);
    }
    return std::make_shared<BinaryStream>(f, true);
}

namespace SpecialFolder {

namespace {
fs::path Home() {
    const char* h = std::getenv("HOME");
    // An unset or empty HOME falls back to "/".
    return (h && *h) ? fs::path(h) : fs::path("/");
}

fs::path ConfigHome() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as is an empty one.
    if (x && *x && fs::path(x).is_absolute()) {
        return x;
    }
    return Home() / ".config";
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line like XDG_DESKTOP_DIR="$HOME/Desktop".
fs::path DesktopFromUserDirs() {
    // A missing file yields no lines, so the result is empty. The first matching line that starts
    // with $HOME or is absolute wins.
    std::ifstream in(ConfigHome() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
            v = v.substr(1, v.size() - 2);
        }
        if (v.rfind("$HOME", 0) == 0) {
            // "$HOME/Desktop" leaves "/Desktop", whose relative part "Desktop" is joined to the
            // home folder.
            return Home() / fs::path(v.substr(5)).relative_path();
        }
        if (fs::path(v).is_absolute()) {
            return v;
        }
    }
    return {};
}
} // namespace

FolderItemPtr Preferences() {
    fs::path p = ConfigHome();
    std::error_code ec;
    fs::create_directories(p, ec);
    return FolderItem::FromPath(p);
}

FolderItemPtr Desktop() {
    fs::path p = DesktopFromUserDirs();
    // The home folder itself is never used as the desktop.
    if (p.empty() || p == Home()) {
        p = Home() / "Desktop";
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    return FolderItem::FromPath(p);
}

FolderItemPtr Temporary() {
    const char* t = std::getenv("TMPDIR");
    return FolderItem::FromPath((t && *t) ? fs::path(t) : fs::path("/tmp"));
}

namespace {
fs::path ExecutableFolder() {
    std::error_code ec;
    // On Linux, /proc/self/exe is a link to the running executable. If it cannot be read, the
    // current folder is used instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

// An installed program sits in <prefix>/bin with its resources in <prefix>/share/tillowen; in
// the build tree the resources lie beside the executable.
fs::path InstalledResources(const fs::path& exeFolder) {
    std::error_code ec;
    // A resources folder beside the executable marks a build tree, which has no installed
    // resources.
    if (fs::is_directory(exeFolder / "resources", ec)) {
        return {};
    }
    // Example: an executable in /usr/bin gives a share folder under /usr/share.
    fs::path shared = (exeFolder.parent_path() / "share" / "tillowen").lexically_normal();
    return fs::is_directory(shared, ec) ? shared : fs::path();
}

fs::path DataHome() {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x && fs::path(x).is_absolute()) {
        return x;
    }
    return Home() / ".local" / "share";
}
} // namespace

FolderItemPtr ApplicationFolder() {
    fs::path exe = ExecutableFolder();
    // The build tree keeps its files beside the program; an installed program never writes into
    // its installation, even where the user could.
    if (InstalledResources(exe).empty() && access(exe.c_str(), W_OK | X_OK) == 0) {
        return FolderItem::FromPath(exe);
    }
    fs::path own = DataHome() / "tillowen";
    std::error_code ec;
    fs::create_directories(own, ec);
    return FolderItem::FromPath(own);
}

FolderItemPtr Resources() {
    fs::path exe = ExecutableFolder();
    fs::path installed = InstalledResources(exe);
    // An item is made either way, but nil is returned unless the folder exists.
    auto r = FolderItem::FromPath(installed.empty() ? exe / "resources" : installed);
    return r->Directory() ? r : nullptr;
}

} // namespace SpecialFolder

FolderItemPtr GetFolderItem(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath.front() != '/' || absolutePath.find('\0') != std::string::npos) {
        return nullptr;
    }
    return FolderItem::FromPath(absolutePath);
}

FolderItemPtr GetTemporaryFolderItem() {
    // Seeded once per process.
    static std::mt19937_64 rng{std::random_device{}()};
    auto dir = SpecialFolder::Temporary();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        // Each attempt joins the process id with a fresh 64-bit value as 16 hex digits. The file
        // is not created; after 100 names already in use, the result is nil.
        std::snprintf(name, sizeof name, "tillowen-%d-%016llx", static_cast<int>(getpid()),
                      static_cast<unsigned long long>(rng()));
        auto item = FolderItem::FromPath(dir->Path() / name);
        if (!item->Exists()) {
            return item;
        }
    }
    return nullptr;
}

} // namespace platform
