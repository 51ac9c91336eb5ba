/*
 * Decides whether a picture sequence may be written at a folder path. The entry itself is examined
 * without following links. Every entry inside is then checked against the pattern built from the
 * stem that pictureStem derives from the folder name.
 */
#include "PictureSequence.h"

#include <algorithm>
#include <cctype>

namespace tillowen::movie {

namespace {

// "“Clip”", as the messages name a file.
std::string named(const std::filesystem::path& p) {
    return "\u201c" + p.filename().string() + "\u201d";
}

// `name` is stem + "_" + a number of at least five digits + ".png".
bool numberedPicture(const std::string& name, const std::string& stem) {
    const std::string prefix = stem + "_";
    const std::string suffix = ".png";
    // With stem "Clip", "Clip_00001.png" is 14 characters: a 5-character prefix, 5 digits and 4
    // for ".png", so it passes. "Clip_1.png" is too short, and "Clip_0001a.png" fails the digit
    // test. More than five digits are accepted.
    if (name.size() < prefix.size() + 5 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

std::string PictureSequencePlace::pictureStem(const std::string& folderName) {
    std::string stem = folderName;
    // Only a name longer than four characters is shortened, so a folder named ".png" keeps its
    // whole name. The suffix matches in any case: "Clip.PNG" gives "Clip".
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (tail == ".png") {
            stem.resize(stem.size() - 4);
        }
    }
    return stem;
}

PictureSequencePlace PictureSequencePlace::of(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(folder, ec);
    // Nothing at the path: the pictures can go there.
    if (!std::filesystem::exists(status)) {
        return {};
    }
    if (!std::filesystem::is_directory(status)) {
        // A link is never followed: replacing it would put a folder where the user keeps a link.
        const char* what = std::filesystem::is_symlink(status)        ? " is a link"
                           : std::filesystem::is_regular_file(status) ? " is a file"
                                                                      : " is a special file";
        return {Kind::Taken,
                named(folder) + what + ", not a folder of exported pictures. Choose another name."};
    }
    const std::string stem = pictureStem(folder.filename().string());
    std::filesystem::directory_iterator it(folder, ec);
    // If the folder cannot be opened, ec is set and the loop below is skipped, so the read error
    // is reported after it.
    if (!ec && it == std::filesystem::directory_iterator()) {
        // An empty folder holds nothing to lose or to ask about: the pictures take its place.
        return {Kind::Free, {}};
    }
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A subfolder, a link or any file off the pattern makes the folder taken. The first such
        // entry found is the one named.
        if (!it->is_regular_file(ec) || it->is_symlink(ec) || !numberedPicture(name, stem)) {
            return {Kind::Taken, "The folder " + named(folder) +
                                     " holds other files than the pictures of an earlier export, such as " +
                                     named(it->path()) + ": it is not replaced. Choose another name."};
        }
    }
    if (ec) {
        return {Kind::Taken, "Cannot read the folder " + named(folder) + ": " + ec.message()};
    }
    return {Kind::EarlierPictures, {}};
}

} // namespace tillowen::movie
