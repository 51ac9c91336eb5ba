#pragma once
// A named kind of file: what dialogs filter on and what a new file is marked with.

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FileType {
    std::string Name;
    std::string Extensions; // ".moov;.mov;.qt", each with its dot, separated by semicolons
    std::string MacType;    // four characters
    std::string MacCreator; // four characters

    std::vector<std::string> ExtensionList() const;
};

using FileTypePtr = std::shared_ptr<FileType>;

} // namespace platform
