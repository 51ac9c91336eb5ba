// Writing a picture file in the format the user picked: read back, the old file kept whole when
// writing fails.

#include <gtest/gtest.h>

#include <fstream>

#include "TestApp.h"
#include "platform/Framework.h"

using platform::PictureFormat;
using platform::RGB;

namespace {

// Builds a 40×30 picture of 10-pixel squares in two alternating colours: (x/10 + y/10) is odd for
// the RGB(250,20,20) squares. For example, (15,5) gives 1+0 = 1, while (5,5) gives 0 and so gets
// RGB(20,20,250).
platform::PicturePtr Checkerboard() {
    auto p = std::make_shared<platform::Picture>(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            p->SetPixel(x, y, ((x / 10 + y / 10) % 2) ? RGB(250, 20, 20) : RGB(20, 20, 250));
        }
    }
    return p;
}

// Returns at most n leading bytes, because substr clamps to the file's length. A file shorter than
// the signature therefore compares unequal instead of throwing.
std::string Head(const std::filesystem::path& p, std::size_t n) {
    return testapp::ReadFile(p).substr(0, n);
}

} // namespace

TEST(PictureFile, EachFormatWritesAFileThatReadsBack) {
    testapp::InitRuntime();
    struct Case {
        const char* name;
        PictureFormat format;
        // The leading signature bytes a file of this format must start with.
        std::string magic;
        // The largest per-channel difference allowed on reading back. Only the lossy JPEG case is
        // above 0.
        int tolerance;
    };
    const Case cases[] = {
        {"a.png", PictureFormat::PNG, "\x89PNG", 0},
        {"a.jpg", PictureFormat::JPEG, "\xFF\xD8\xFF", 24},
        {"a.bmp", PictureFormat::BMP, "BM", 0},
    };
    auto dir = testapp::TempDir();
    auto pic = Checkerboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / c.name;
        auto result = platform::WritePicture(*pic, file, c.format);
        // An ASSERT inside the loop ends the whole test, since the checks after it would read a
        // file that is not there.
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(Head(file, c.magic.size()), c.magic);
        auto back = platform::Picture::Open(*platform::FolderItem::FromPath(file));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Width(), 40);
        ASSERT_EQ(back->Height(), 30);
        // Each sample point is the centre of a square, five pixels from any edge, so JPEG smearing
        // at colour boundaries does not reach it. (15,5) falls in a red square, and the other two
        // points in blue and red squares by the same rule.
        for (auto [x, y] : {std::pair{5, 5}, {15, 5}, {35, 25}}) {
            platform::Color want = pic->Pixel(x, y), got = back->Pixel(x, y);
            // Shifting by 16, 8 and 0 and masking with 255 compares red, green and blue
            // separately. Bits above 24 play no part.
            for (int shift : {16, 8, 0}) {
                EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), c.tolerance)
                    << x << "," << y;
            }
        }
    }
    // Nothing but the written files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              3);
}

TEST(PictureFile, ExtensionsNameTheirFormats) {
    // f starts as PNG, so each successful lookup below must actually change it.
    PictureFormat f = PictureFormat::PNG;
    EXPECT_TRUE(platform::PictureFormatForExtension(".JPEG", f));
    EXPECT_EQ(f, PictureFormat::JPEG);
    EXPECT_TRUE(platform::PictureFormatForExtension(".Bmp", f));
    EXPECT_EQ(f, PictureFormat::BMP);
    EXPECT_FALSE(platform::PictureFormatForExtension(".tiff", f));
    EXPECT_FALSE(platform::PictureFormatForExtension("", f));
}

TEST(PictureFile, FailureGivesTheReasonAndKeepsTheOldFile) {
    testapp::InitRuntime();
    auto pic = Checkerboard();
    // The parent folder does not exist. The write must fail with an error that names the missing
    // part of the path.
    auto missing = testapp::TempDir() / "no such folder" / "a.png";
    auto result = platform::WritePicture(*pic, missing, PictureFormat::PNG);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("no such folder"), std::string::npos) << result.error;

    // A folder stands where the file should go: the rename fails, the folder and its content stay.
    auto dir = testapp::TempDir();
    std::filesystem::create_directory(dir / "taken.png");
    testapp::WriteFile(dir / "taken.png" / "keep", "old");
    result = platform::WritePicture(*pic, dir / "taken.png", PictureFormat::PNG);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(testapp::ReadFile(dir / "taken.png" / "keep"), "old");
    // Only the taken.png folder may remain in dir, so any temporary file written beside the target
    // must have been removed after the failed rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1)
        << "the temporary file was left behind";
}
