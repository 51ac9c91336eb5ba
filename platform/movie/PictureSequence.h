#pragma once

#include <filesystem>
#include <string>

namespace tillowen::movie {

// A picture sequence is written as a folder holding one PNG picture per frame, named after the
// folder and numbered from 1: "Clip/Clip_00001.png", "Clip/Clip_00002.png", ...
//
// What is at the place a new picture sequence is to go: nothing or an empty folder (Free), the
// folder of an earlier one (only such numbered pictures in it), which it may replace, or
// something else, which it never touches (`why` says what it is; a link is never followed).
struct PictureSequencePlace {
    enum class Kind { Free, EarlierPictures, Taken };
    Kind kind = Kind::Free;
    std::string why;

    static PictureSequencePlace of(const std::filesystem::path& folder);
    // The stem the pictures in the folder of that name are named after: the name without a
    // ".png" of its own.
    static std::string pictureStem(const std::string& folderName);
};

} // namespace tillowen::movie
