// What a picture export finds at the place it is to go, for each kind of thing there.
#include "movie/PictureSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using tillowen::movie::PictureSequencePlace;
using Kind = PictureSequencePlace::Kind;

TEST(PictureSequencePlace, EachKindOfPlace) {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern lives in a mutable string
    // whose buffer it rewrites; the returned path is the new, empty folder.
    std::string pattern = (fs::temp_directory_path() / "tillowen-places.XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    fs::create_directory(dir / "empty");
    fs::create_directory(dir / "pics");
    std::ofstream(dir / "pics" / "pics_00001.png") << "picture";
    std::ofstream(dir / "plain") << "a file";
    // The link leads to the folder of earlier pictures, yet it is expected as Taken, so a link is
    // judged as a link and not by what it leads to.
    fs::create_directory_symlink(dir / "pics", dir / "linked");
    struct Case {
        const char* name;
        Kind kind;
        const char* why; // part of the reason
    } cases[] = {{"missing", Kind::Free, ""},
                 {"empty", Kind::Free, ""},
                 {"pics", Kind::EarlierPictures, ""},
                 {"plain", Kind::Taken, "\u201cplain\u201d is a file, not a folder"},
                 {"linked", Kind::Taken, "\u201clinked\u201d is a link, not a folder"}};
    for (const auto& c : cases) {
        const auto place = PictureSequencePlace::of(dir / c.name);
        EXPECT_EQ(place.kind, c.kind) << c.name;
        // The Free and EarlierPictures cases expect an empty reason, which find matches at
        // position 0, so only the Taken cases check that the reason names the place.
        EXPECT_NE(place.why.find(c.why), std::string::npos) << c.name << ": " << place.why;
    }
    // Removes the folder, its contents and the link, so the next run starts from a new folder.
    fs::remove_all(dir);
}
