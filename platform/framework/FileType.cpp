/*
 * Splits Extensions at semicolons into separate entries and drops empty pieces, so ".png;;.jpg;"
 * gives ".png" and ".jpg", and an empty string gives none.
 */
#include "platform/framework/FileType.h"

namespace platform {

std::vector<std::string> FileType::ExtensionList() const {
    std::vector<std::string> out;
    std::string current;
    for (char c : Extensions) {
        if (c == ';') {
            if (!current.empty()) {
                out.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        out.push_back(current);
    }
    return out;
}

} // namespace platform
