// Cursor files: layout, pixel order, offsets, damaged files, thumbnails.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "recording/Main.h"
#include "recording/screenWin.h"

using namespace platform;

namespace {
// Copies the double's bit pattern into a 64-bit integer and writes its eight bytes most
// significant first, so the file holds the offset big-endian whatever byte order the host uses.
std::string BE(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) {
        // Byte i takes bits 56-8i up to 63-8i: i = 0 gives the top byte and i = 7 the lowest.
        s[static_cast<std::size_t>(i)] = static_cast<char>(u >> (56 - 8 * i));
    }
    return s;
}
// Writes a two-byte big-endian value, high byte first, then low byte. For example, 300 gives the
// bytes 1 and 44.
std::string BE16(int v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v & 255)};
}

// A cursor file W x H whose image pixel (x, y) is (x*40, y*40, 7) and mask pixel grey x*100.
std::string CursorBytes(double ox, double oy, int w, int h) {
    // The header is 8 + 8 + 2 + 2 = 20 bytes: X offset, Y offset, width, height. Then come w*h
    // three-byte image pixels and w*h three-byte mask pixels, so a file is 20 + 6*w*h bytes long.
    std::string s = BE(ox) + BE(oy) + BE16(w) + BE16(h);
    // The outer loop runs over x and the inner one over y, so pixels are stored column by column,
    // the order PixelsRunColumnByColumn checks.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            s += {static_cast<char>(x * 40), static_cast<char>(y * 40), 7};
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            char g = static_cast<char>(x * 100);
            s += {g, g, g};
        }
    }
    return s;
}

FolderItemPtr FileWith(const std::string& bytes) {
    auto p = testapp::TempDir() / "c.kvz";
    testapp::WriteFile(p, bytes);
    return FolderItem::FromPath(p);
}

class CursorFileTest : public ::testing::Test {
protected:
    // Seeds both offsets with values no test file carries, so a test can tell a load that set them
    // from one that left them alone.
    void SetUp() override {
        testapp::InitRuntime();
        Quorvane_Module::CursorOffsetX = -16.5;
        Quorvane_Module::CursorOffsetY = 3.25;
    }
};
} // namespace

// 20 header bytes plus 3 image bytes plus 3 mask bytes make 26. The offsets read as 0 replace the
// seeded -16.5 and 3.25.
TEST_F(CursorFileTest, OneByOneFileIs26Bytes) {
    std::string bytes = CursorBytes(0, 0, 1, 1);
    ASSERT_EQ(bytes.size(), 26u);
    auto pic = Quorvane_Module::LoadCursor(FileWith(bytes));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 1);
    EXPECT_EQ(pic->Pixel(0, 0), RGB(0, 0, 7));
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, 0);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, 0);
}

TEST_F(CursorFileTest, PixelsRunColumnByColumn) {
    // In this 2 x 3 file, pixel (1, 2) is the sixth triple, at byte 20 + 3*(1*3 + 2) = 35. It must
    // come back as RGB(40, 80, 7), with mask grey 100.
    auto pic = Quorvane_Module::LoadCursor(FileWith(CursorBytes(-16, -16.5, 2, 3)));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 2);
    EXPECT_EQ(pic->Height(), 3);
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(pic->Pixel(x, y), RGB(x * 40, y * 40, 7)) << x << "," << y;
            EXPECT_EQ(pic->Mask()->Pixel(x, y), RGB(x * 100, x * 100, x * 100)) << x << "," << y;
        }
    }
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, -16);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, -16.5);
    // Pins the helper's byte order against a fixed byte string, independent of what LoadCursor
    // accepts.
    EXPECT_EQ(BE(-16), std::string("\xC0\x30\0\0\0\0\0\0", 8));
}

TEST_F(CursorFileTest, DamagedFilesGiveNilAndKeepTheOffsets) {
    // A 2 x 2 file is 20 + 6*4 = 44 bytes. The cases below are one byte short (43), one byte over
    // (45), cut inside the header (10), zero width, a huge size with only three bytes after the
    // header, and empty.
    std::string good = CursorBytes(3, 4, 2, 2);
    std::string zeroWidth = BE(1) + BE(2) + BE16(0) + BE16(5);
    std::string hugeSize = BE(1) + BE(2) + BE16(32767) + BE16(32767) + "xyz";
    const std::string damaged[] = {
        good.substr(0, good.size() - 1), good + "x", good.substr(0, 10), zeroWidth, hugeSize, ""};
    for (const auto& bytes : damaged) {
        // Each damaged file must give null and leave the seeded offsets, so LoadCursor may only
        // set them once the whole file is accepted.
        EXPECT_FALSE(Quorvane_Module::LoadCursor(FileWith(bytes))) << bytes.size();
        EXPECT_EQ(Quorvane_Module::CursorOffsetX, -16.5);
        EXPECT_EQ(Quorvane_Module::CursorOffsetY, 3.25);
    }
    // Sizes beyond a pointer picture, in sparse files exactly as long as the size gives (32767 x
    // 32767 claims 6 GB): refused from the header alone, not read for seconds into gigabytes.
    const int most = Quorvane_Module::kLargestCursorSide;
    struct Size {
        int w, h;
    } sizes[] = {{32767, 32767}, {most + 1, 1}, {1, most + 1}};
    for (const auto& size : sizes) {
        auto file = FileWith(BE(1) + BE(2) + BE16(size.w) + BE16(size.h));
        // Extends the 20-byte header to exactly 20 + 6*w*h bytes, so the file's length agrees with
        // its header. The 6ull keeps the product in 64 bits: 6 * 32767 * 32767 = 6,442,057,734,
        // beyond 32-bit range.
        std::filesystem::resize_file(file->Path(), 20 + 6ull * static_cast<unsigned>(size.w) *
                                                            static_cast<unsigned>(size.h));
        EXPECT_FALSE(Quorvane_Module::LoadCursor(file)) << size.w << " x " << size.h;
        EXPECT_EQ(Quorvane_Module::CursorOffsetX, -16.5);
    }
    // A side exactly at kLargestCursorSide still loads, so the limit is inclusive.
    auto largest = Quorvane_Module::LoadCursor(FileWith(CursorBytes(0, 0, most, 1)));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->Width(), most);
    // A null item and a path to no file both give null.
    EXPECT_FALSE(Quorvane_Module::LoadCursor(nullptr));
    EXPECT_FALSE(Quorvane_Module::LoadCursor(FolderItem::FromPath(testapp::TempDir() / "missing.kvz")));
}

TEST_F(CursorFileTest, OffsetsThatAreNoFiniteNumberReadAsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, wantX, wantY;
    } cases[] = {{nan, 5, 0, 5}, {inf, -inf, 0, 0}, {-2.5, nan, -2.5, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Quorvane_Module::LoadCursor(FileWith(CursorBytes(c.x, c.y, 1, 1))));
        EXPECT_EQ(Quorvane_Module::CursorOffsetX, c.wantX);
        EXPECT_EQ(Quorvane_Module::CursorOffsetY, c.wantY);
    }
}

// Offsets far beyond any screen are kept within its coordinates, so that the region window (whose
// arithmetic UBSan watches in the asan run) draws the pointer picture off the desktop.
TEST(CursorFileOffsets, HugeOffsetsAreDrawnOffTheDesktopByTheRegionWindow) {
    testapp::StartProgram();
    // 1e308 and -1e308 are finite, so they are not zeroed. Instead they are clamped to 32767 and
    // -32767.
    auto pic = Quorvane_Module::LoadCursor(FileWith(CursorBytes(1e308, -1e308, 2, 2)));
    ASSERT_TRUE(pic);
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, 32767);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, -32767);
    // With cursorVis set, load draws MousePic at the clamped offset. The test only asks that a
    // screen picture results.
    Main::Instance()->MousePic = pic;
    auto region = screenWin::Instance();
    region->cursorVis = true;
    region->load();
    EXPECT_TRUE(region->screenpict);
    region->doClose();
}

TEST_F(CursorFileTest, LoadCursor2KeepsTheOffsetsExactly) {
    auto file = FileWith(CursorBytes(3, 4, 2, 2));
    // LoadCursor2 reads the same file but leaves the seeded offsets. The following LoadCursor on
    // that file then sets them to 3 and 4.
    EXPECT_TRUE(Quorvane_Module::LoadCursor2(file));
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, -16.5);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, 3.25);
    EXPECT_TRUE(Quorvane_Module::LoadCursor(file));
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, 3);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, 4);
}

TEST_F(CursorFileTest, ScaleFitImageShrinksPictureAndMask) {
    struct Case {
        int w, h, ow, oh;
    } cases[] = {{32, 32, 25, 25}, {20, 10, 20, 10}, {92, 10, 46, 5}};
    for (const auto& c : cases) {
        auto p = std::make_shared<Picture>(c.w, c.h);
        // Gives the source a mask, so the test can check the output's mask was scaled to the same
        // size.
        p->Mask(true);
        auto out = Quorvane_Module::ScaleFitImage(p, 46, 25);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Width(), c.ow);
        EXPECT_EQ(out->Height(), c.oh);
        ASSERT_TRUE(out->HasMask());
        EXPECT_EQ(out->Mask()->Width(), c.ow);
    }
    EXPECT_FALSE(Quorvane_Module::ScaleFitImage(nullptr, 46, 25));
}

TEST_F(CursorFileTest, CursorFolderIsMadeBesideTheProgram) {
    auto a = Quorvane_Module::CursorFolder();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Directory());
    EXPECT_EQ(a->Name(), "Cursors");
    // A second call returns the same path, so an existing folder is reused.
    EXPECT_EQ(Quorvane_Module::CursorFolder()->Path(), a->Path());
}
