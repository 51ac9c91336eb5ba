// The program's small helpers: number conversions, file names, fitting, folders, drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "TestApp.h"
#include "app/DrawCompat.h"
#include "app/FileGlobals.h"
#include "app/Quorvane_Module.h"

using namespace platform;
namespace fs = std::filesystem;

// Truncates toward zero (2.9 gives 2, -2.9 gives -2). NaN gives 0, and values past int's range,
// infinity included, saturate at its limits.
TEST(Conversions, DoubleToIntegerTruncatesAndSaturates) {
    struct Case {
        double in;
        int out;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {640.6, 640},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToInteger(c.in), c.out) << c.in;
    }
}

TEST(Conversions, ValReadsTheLeadingNumber) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {{"800", 800},  {"  12abc", 12}, {"", 0},    {"abc", 0},  {"-16.5", -16.5}, {"29.97", 29.97},
                 {"1e3", 1000}, {"nan", 0},      {"inf", 0}, {"0x10", 0}, {"+7", 7},        {".5", 0.5}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
    }
}

TEST(Conversions, StrWritesWholeNumbersWithoutPoint) {
    EXPECT_EQ(Str(30.0), "30");
    EXPECT_EQ(Str(29.97), "29.97");
    EXPECT_EQ(Str(-3), "-3");
    EXPECT_EQ(Str(12.0), "12");
}

TEST(Conversions, StrReadsBackAsTheSameDouble) {
    // Str must write enough digits for Val to return the exact double, including 1e15 + 0.5, and
    // must keep the sign of -0.0.
    for (double v : {-0.0, 0.0, 29.97, -1.0, 0.1, 1e20, -2.5e-7, 1e15 + 0.5}) {
        const double back = Val(Str(v));
        EXPECT_EQ(back, v) << Str(v);
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << Str(v);
    }
    EXPECT_EQ(Str(-0.0), "-0");
}

TEST(FileNames, ExtensionAndStem) {
    struct Case {
        const char* name;
        const char* ext;
        const char* stem;
    } cases[] = {
        {"clip.mov", ".mov", "clip"}, {"a.b.c", ".c", "a.b"}, {"clip", "", "clip"}, {"clip.", ".", "clip"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileGlobals::GetExtension(c.name), c.ext);
        EXPECT_EQ(FileGlobals::GetNameNoExtension(c.name), c.stem);
    }
    // trimNumber drops only a trailing space-and-number: "Take 2 b" is kept, and a name that is
    // all digits becomes empty.
    EXPECT_EQ(FileGlobals::trimNumber("Quorvane 07"), "Quorvane");
    EXPECT_EQ(FileGlobals::trimNumber("Take 2 b"), "Take 2 b");
    EXPECT_EQ(FileGlobals::trimNumber("2024"), "");
    EXPECT_EQ(FileGlobals::GetTrimName("abcdef", 26), "abcd");
}

class UniqueNameTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testapp::TempDir(); }
    void Touch(const std::string& name) { testapp::WriteFile(dir / name, "x"); }
    std::string Unique(const std::string& name) {
        // The name is checked against the contents of this test's temporary folder.
        return FileGlobals::GetUniqueName(name, *FolderItem::FromPath(dir));
    }
    fs::path dir;
};

TEST_F(UniqueNameTest, FreeNameIsKeptEvenWhenLong) {
    EXPECT_EQ(Unique("Quorvane"), "Quorvane");
    std::string longName(40, 'x');
    EXPECT_EQ(Unique(longName + ".mov"), longName + ".mov");
}

TEST_F(UniqueNameTest, NumbersContinueTheSeries) {
    Touch("Quorvane.mov");
    // The first clash gets the two-digit suffix 02.
    EXPECT_EQ(Unique("Quorvane"), "Quorvane 02");
    Touch("Quorvane 02.mov");
    Touch("Quorvane 03.mov");
    EXPECT_EQ(Unique("Quorvane"), "Quorvane 04");
    // A name that carries a number continues the series instead of nesting numbers.
    EXPECT_EQ(Unique("Quorvane 03"), "Quorvane 04");
}

TEST_F(UniqueNameTest, OtherExtensionsAndFoldersClash) {
    Touch("Clip.aiff");
    fs::create_directory(dir / "Take");
    // A file with another extension or a folder with the same stem counts as a clash, so Clip.aiff
    // blocks Clip.mov.
    EXPECT_EQ(Unique("Clip.mov"), "Clip 02.mov");
    EXPECT_EQ(Unique("Take.mov"), "Take 02.mov");
}

TEST_F(UniqueNameTest, LongCandidateKeepsNumberAndExtension) {
    std::string longName(40, 'q');
    Touch(longName);
    std::string got = Unique(longName);
    // The 40-character name clashes, and the stem is cut to 27 characters so that it plus " 02"
    // makes 30.
    EXPECT_EQ(got, std::string(27, 'q') + " 02");
}

TEST(ModuleHelpers, SetScaleFitSizeNeverEnlarges) {
    struct Case {
        int w, h, mw, mh, ow, oh;
    } cases[] = {{640, 480, 640, 480, 640, 480},   {800, 600, 640, 480, 640, 480},
                 {1920, 1080, 640, 480, 640, 360}, {320, 240, 640, 480, 320, 240},
                 {1280, 1024, 640, 480, 600, 480}, {1280, 960, 640, 480, 640, 480}};
    for (const auto& c : cases) {
        int w = c.w, h = c.h;
        Quorvane_Module::SetScaleFitSize(w, h, c.mw, c.mh);
        EXPECT_EQ(w, c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.oh) << c.w << "x" << c.h;
    }
}

TEST(ModuleHelpers, ScreenSizeIsTheDesktopsFarEdge) {
    testapp::InitRuntime();
    // The test session's display is one 1440 x 900 screen.
    EXPECT_EQ(Quorvane_Module::ScreenWidth(), 1440);
    EXPECT_EQ(Quorvane_Module::ScreenHeight(), 900);
}

TEST(ModuleHelpers, DeleteFolderRemovesTheTreeButNotWhatLinksPointTo) {
    fs::path outside = testapp::TempDir();
    testapp::WriteFile(outside / "keep.txt", "keep");
    fs::path root = testapp::TempDir() / "tree";
    fs::create_directories(root / "a" / "b");
    testapp::WriteFile(root / "a" / "b" / "f.txt", "1");
    testapp::WriteFile(root / "g.txt", "2");
    fs::create_directory_symlink(outside, root / "a" / "link");

    // Removes the nested tree, but leaves the target of the directory link inside it, so keep.txt
    // outside survives.
    Quorvane_Module::DeleteFolder(FolderItem::FromPath(root));

    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A link handed over itself is not followed either; a file or a missing item is left alone.
    fs::path link = testapp::TempDir() / "link";
    fs::create_directory_symlink(outside, link);
    // Handed the link itself or a plain file, DeleteFolder removes nothing the test can see.
    Quorvane_Module::DeleteFolder(FolderItem::FromPath(link));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    Quorvane_Module::DeleteFolder(FolderItem::FromPath(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(ModuleHelpers, ScratchFolderIsMadeWhenMissing) {
    testapp::InitRuntime();
    auto a = Quorvane_Module::ScratchFolder();
    EXPECT_TRUE(a->Directory());
    EXPECT_EQ(a->Name(), "Quorvane Scratch");
    // A second call returns the same path, so an existing folder is reused.
    EXPECT_EQ(Quorvane_Module::ScratchFolder()->Path(), a->Path());
}

TEST(Drawing, Drawrect2IncludesBothEnds) {
    testapp::InitRuntime();
    Picture p(120, 60);
    Graphics& g = p.Graphics();
    g.ForeColor = RGB(0, 0, 0);
    // A zero-size call still paints the single pixel at (10, 10), and its neighbours stay white.
    DrawCompat::drawrect2(g, 10, 10, 0, 0);
    EXPECT_EQ(p.Pixel(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(p.Pixel(11, 10), RGB(255, 255, 255));
    EXPECT_EQ(p.Pixel(10, 11), RGB(255, 255, 255));

    Picture q(120, 60);
    q.Graphics().ForeColor = RGB(0, 0, 0);
    // The far corner (99, 49) and the top-right corner (99, 0) are painted, while column 100 and
    // the interior (50, 25) stay white, so only the outline is drawn, far edge included.
    DrawCompat::drawrect2(q.Graphics(), 0, 0, 99, 49);
    EXPECT_EQ(q.Pixel(99, 49), RGB(0, 0, 0));
    EXPECT_EQ(q.Pixel(99, 0), RGB(0, 0, 0));
    EXPECT_EQ(q.Pixel(100, 49), RGB(255, 255, 255));
    EXPECT_EQ(q.Pixel(50, 25), RGB(255, 255, 255));
}
