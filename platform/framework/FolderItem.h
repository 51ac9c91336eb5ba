#pragma once
// A file or folder on disk, named by its path; it need not exist.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/framework/FileType.h"

namespace platform {

class BinaryStream;
class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;
using BinaryStreamPtr = std::shared_ptr<BinaryStream>;

class FolderItem {
public:
    explicit FolderItem(std::filesystem::path path);
    static FolderItemPtr FromPath(const std::filesystem::path& path) {
        return std::make_shared<FolderItem>(path);
    }

    const std::filesystem::path& Path() const { return path_; }
    std::string Name() const;
    std::string AbsolutePath() const;

    // The entry of this folder with that name (which need not exist); nil when this item is not
    // an existing folder or the name is not a plain file name.
    FolderItemPtr Child(const std::string& name) const;
    FolderItemPtr Parent() const;

    bool Exists() const;    // true for a symbolic link too, even when it points nowhere
    bool Directory() const; // an existing folder, also through a link (see Alias)
    bool Alias() const;     // a symbolic link
    // An existing regular file, also through a link: no folder, named pipe, device or socket.
    bool IsRegularFile() const;
    // The item a chain of symbolic links finally names (this item when it is no link), found as
    // the system finds it: a relative link is read from the folder it really lies in, with every
    // linked folder on the way followed. The last link's target need not exist. Nil, with the
    // system's reason in *reason, for a loop or a link that cannot be read.
    FolderItemPtr LinkTarget(std::string* reason = nullptr) const;
    // Whether this user may write the file (or, when it does not exist, make it in its folder).
    bool IsWriteable() const;
    // Unix permission bits; -1 when the item cannot be looked at.
    int Permissions() const;
    bool SetPermissions(int mode) const;
    std::int64_t Length() const;

    // Folder entries, 1-based, in name order; nil out of range.
    int Count() const;
    FolderItemPtr Item(int index) const;

    // A file, a link (not its target) or an empty folder; on failure says why in *reason.
    bool Delete(std::string* reason = nullptr) const;
    bool CreateAsFolder() const;

    // Mac type and creator codes, kept in extended attributes where the file system has them.
    std::string MacType() const;
    std::string MacCreator() const;
    void SetMacType(const std::string& code) const;
    void SetMacCreator(const std::string& code) const;

    // Streams on regular files only (a named pipe or a device would block the program): nil
    // when the file cannot be opened or made, with the system's reason in *reason.
    BinaryStreamPtr OpenAsBinaryFile(bool write, std::string* reason = nullptr) const;
    BinaryStreamPtr CreateBinaryFile(const FileType& type, std::string* reason = nullptr) const;

private:
    std::filesystem::path path_;
};

// Where the program's files live on this system.
namespace SpecialFolder {
FolderItemPtr Preferences(); // $XDG_CONFIG_HOME, else ~/.config
FolderItemPtr Desktop();     // the XDG desktop folder, else ~/Desktop; made when missing
FolderItemPtr Temporary();   // $TMPDIR, else /tmp
// The program's own folder (it holds Cursors): the executable's folder in a build tree the user
// can write, otherwise $XDG_DATA_HOME/tillowen (~/.local/share/tillowen), made when missing.
FolderItemPtr ApplicationFolder();
// resources/ beside the executable in the build tree, share/tillowen under an install prefix;
// nil when missing.
FolderItemPtr Resources();
} // namespace SpecialFolder

// The item an absolute path names; nil for an empty or relative path, and for one holding a zero
// byte (the system would see only the part before it). Paths from outside the program (settings,
// documents handed over, dialogs) come in through here.
FolderItemPtr GetFolderItem(const std::string& absolutePath);
// A new, unused file name in the temporary folder.
FolderItemPtr GetTemporaryFolderItem();

} // namespace platform
