// The preferences file: its layout, a full round trip, versions, and damaged files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/CaptureModule.h"
#include "app/Quorvane_Module.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"
#include "recording/screenWin.h"

using namespace platform;

namespace {

// Writes each byte as two uppercase hex digits and a trailing space, so n bytes give 3n
// characters. For example, "\x0A\xFF" becomes "0A FF ". The expected strings below therefore end
// in a space too.
std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
        out += ' ';
    }
    return out;
}

// Settings unlike the defaults, in every field the file carries.
void SetEverything() {
    auto main = Main::Instance();
    main->FPS = 12.5;
    main->Compression = "png ";
    main->Quality = 55;
    main->EditField2->SetText("1234");
    main->EditField3->SetText("567");
    main->CheckBox1->SetValue(true);
    Quorvane_Module::KeyCommand = false;
    Quorvane_Module::KeyOption = true;
    Quorvane_Module::KeyControl = true;
    Quorvane_Module::KeyShift = true;
    main->PopupMenu1->SetListIndex(2);
    main->posX = 40;
    main->posY = -7;
    Quorvane_Module::SaveFolder = FolderItem::FromPath(testapp::TempDir());
    for (int k = 1; k <= 12; ++k) {
        // Action blocks are reached by index 1 through 12 and dereferenced here; every field below
        // gets a value that depends on k, so a block read back into the wrong slot would fail.
        auto& a = *Quorvane_Module::KeyActions[static_cast<std::size_t>(k)];
        a.isActive[static_cast<std::size_t>(k % 8 + 1)] = true;
        a.value[1] = 100 + k;
        a.value[2] = 640.6; // stored whole
        a.value[3] = k % 4;
        a.tbool[static_cast<std::size_t>(k % 4 + 1)] = true;
        a.posX = k * 10;
        a.posY = -k;
        a.stringValue[2] = "cursor" + std::to_string(k) + ".kvz";
    }
    Quorvane_Module::audioSettings = "opaque audio";
    main->CheckBox4->SetValue(false);
    main->CheckBox5->SetValue(false);
    Quorvane_Module::AcceptAgreement = true;
    Quorvane_Module::SelectedCursor = "Gone.kvz";
    CaptureModule::CaptureSettings = "source=tw_sine.monitor;rate=48000;channels=2";
    main->isFitDimensions = false;
    main->FitWidth = 320;
    main->FitHeight = 200;
}

void ExpectEverything() {
    auto main = Main::Instance();
    EXPECT_EQ(main->FPS, 12.5);
    EXPECT_EQ(main->Compression, "png ");
    EXPECT_EQ(main->Quality, 55);
    EXPECT_EQ(main->EditField2->Text(), "1234");
    EXPECT_EQ(main->EditField3->Text(), "567");
    EXPECT_TRUE(main->CheckBox1->Value());
    EXPECT_FALSE(Quorvane_Module::KeyCommand);
    EXPECT_TRUE(Quorvane_Module::KeyOption && Quorvane_Module::KeyControl && Quorvane_Module::KeyShift);
    EXPECT_EQ(main->PopupMenu1->ListIndex(), 2);
    EXPECT_EQ(main->posX, 40);
    EXPECT_EQ(main->posY, -7);
    for (int k = 1; k <= 12; ++k) {
        auto& a = *Quorvane_Module::KeyActions[static_cast<std::size_t>(k)];
        EXPECT_TRUE(a.isActive[static_cast<std::size_t>(k % 8 + 1)]);
        EXPECT_EQ(a.value[1], 100 + k);
        EXPECT_EQ(a.value[2], 640);
        EXPECT_EQ(a.value[3], k % 4);
        EXPECT_TRUE(a.tbool[static_cast<std::size_t>(k % 4 + 1)]);
        EXPECT_EQ(a.posX, k * 10);
        EXPECT_EQ(a.posY, -k);
        EXPECT_EQ(a.stringValue[2], "cursor" + std::to_string(k) + ".kvz");
    }
    EXPECT_EQ(Quorvane_Module::audioSettings, "opaque audio");
    EXPECT_FALSE(main->CheckBox4->Value());
    EXPECT_FALSE(main->CheckBox5->Value());
    EXPECT_TRUE(Quorvane_Module::AcceptAgreement);
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "Gone.kvz");
    EXPECT_EQ(CaptureModule::CaptureSettings, "source=tw_sine.monitor;rate=48000;channels=2");
    EXPECT_FALSE(main->isFitDimensions);
    EXPECT_EQ(main->FitWidth, 320);
    EXPECT_EQ(main->FitHeight, 200);
}

std::string Save() {
    // SavePref writes the file at PrefsPath, and the raw bytes are read straight back from there,
    // so tests compare exact file contents.
    Quorvane_Module::SavePref();
    return testapp::ReadFile(testapp::PrefsPath());
}

} // namespace

TEST(Preferences, DefaultsGiveTheKnownPrefixAndSize) {
    testapp::StartProgram();
    std::string bytes = Save();
    std::string prefix =
        "00 01 40 3E 00 00 00 00 00 00 00 00 00 04 6D 6A 70 61 00 00 4B 00 00 03 20 00 00 02 58 ";
    // Only the first 29 bytes are fixed at defaults; the 29 three-character groups in the expected
    // prefix each stand for one byte.
    EXPECT_EQ(Hex(bytes.substr(0, 29)), prefix);
    std::string path = Quorvane_Module::SaveFolder->AbsolutePath();
    // The size grows byte for byte with the save folder's path. With a 20-character path the file
    // must be 791 bytes.
    EXPECT_EQ(bytes.size(), 771 + path.size());
    EXPECT_TRUE(Main::Instance()->Visible());
    // No temporary file is left beside it.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(testapp::PrefsPath().parent_path())) {
        // A leftover temporary file would also match here, since its name contains "Prefs", so a
        // count of 1 means only the real file is there.
        entries += e.path().filename().string().find("Prefs") != std::string::npos;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Preferences, EveryFieldSurvivesWriteAndRead) {
    testapp::StartProgram();
    SetEverything();
    std::string first = Save();
    testapp::RestartProgram(); // defaults again, then the file
    ExpectEverything();
    EXPECT_EQ(Save(), first);
}

TEST(Preferences, VersionZeroChangesNothingAndVersionTwoReadsAsOne) {
    testapp::StartProgram();
    SetEverything();
    std::string file = Save();

    // The byte at offset 1 is the version. With 0 the whole file is ignored, so Quality returns to
    // its default of 75 and KeyCommand to true.
    file[1] = 0; // version 0
    testapp::WriteFile(testapp::PrefsPath(), file);
    testapp::RestartProgram();
    EXPECT_EQ(Main::Instance()->Quality, 75);
    EXPECT_TRUE(Quorvane_Module::KeyCommand);

    // A version above 1 is read with the version 1 layout, so every field set above comes back.
    file[1] = 2; // version 2
    testapp::WriteFile(testapp::PrefsPath(), file);
    testapp::RestartProgram();
    ExpectEverything();
}

TEST(Preferences, MissingFileKeepsTheDefaults) {
    testapp::StartProgram();
    auto main = Main::Instance();
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(monitorWin::Instance()->Visible());
    EXPECT_TRUE(Quorvane_Module::KeyCommand && Quorvane_Module::KeyOption);
    EXPECT_FALSE(Quorvane_Module::KeyControl || Quorvane_Module::KeyShift);
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "Default");
    // With no file, the save folder is the desktop and the cursor name is "Default".
    EXPECT_EQ(Quorvane_Module::SaveFolder->Path(), SpecialFolder::Desktop()->Path());
    EXPECT_EQ(main->Compression, "mjpa");
    EXPECT_EQ(main->Height(), 372);
    // Every slot of KeyActions holds a block even without a file, each with 400 and 300 in
    // value[1] and value[2].
    for (const auto& a : Quorvane_Module::KeyActions) {
        ASSERT_TRUE(a);
        EXPECT_EQ(a->value[1], 400);
        EXPECT_EQ(a->value[2], 300);
    }
}

// A file cut short after `cut` bytes: start-up finishes with the main window shown; what was read
// before the cut stays, the rest keeps its start-up value.
class CutPreferences : public ::testing::TestWithParam<int> {};

TEST_P(CutPreferences, StartUpFinishes) {
    testapp::StartProgram();
    SetEverything();
    std::string file = Save();
    int cut = GetParam();
    // The file is cut to its first cut bytes, so any field that straddles the cut is incomplete.
    testapp::WriteFile(testapp::PrefsPath(), file.substr(0, static_cast<std::size_t>(cut)));
    testapp::RestartProgram();
    auto main = Main::Instance();
    EXPECT_TRUE(main->Visible());
    // FPS comes back only when the cut leaves at least 10 bytes: 2 bytes before it plus the 8 of a
    // double. Shorter files keep 30.
    EXPECT_EQ(main->FPS, cut >= 10 ? 12.5 : 30.0);
    EXPECT_EQ(main->Quality, cut >= 21 ? 55 : 75);
    EXPECT_EQ(main->FitWidth, 640); // the last fields are never reached
    EXPECT_TRUE(Quorvane_Module::SaveFolder != nullptr);
}

// The cuts sit on both sides of the thresholds at 10 and 21 bytes and run up to 780, which is
// below the size of the whole file.
INSTANTIATE_TEST_SUITE_P(Cuts, CutPreferences,
                         ::testing::Values(1, 2, 9, 10, 20, 21, 100, 200, 600, 700, 780));

TEST(Preferences, HugeCountsEndTheRead) {
    testapp::StartProgram();
    SetEverything();
    std::string file = Save();
    // The save folder's length is the single byte at offset 148.
    std::size_t pathLen = static_cast<unsigned char>(file[148]);
    // The count of action blocks follows that byte, the path's bytes and one more byte. With a
    // 20-byte path it sits at offset 170.
    std::size_t actionCount = 148 + 1 + pathLen + 1; // field 20
    struct Damage {
        std::size_t at;
        std::string bytes;
        bool endsTheRead;
    } damages[] = {
        {2 + 8, std::string("\x7F\xFF\xFF\xFF", 4), true},   // the compressor's length
        {actionCount, std::string("\x7F\xFF", 2), true},     // the number of action blocks
        {actionCount + 2, std::string("\x03\xE8", 2), true}, // a block's count of flags
        {148, std::string("\xFF", 1), false},                // the save folder's length
    };
    // Each damage starts from an untouched copy, so only one field is wrong per restart.
    for (const auto& d : damages) {
        std::string bad = file;
        // The replaced bytes are overwritten in place, so the file keeps its size and every later
        // offset.
        bad.replace(d.at, d.bytes.size(), d.bytes);
        testapp::WriteFile(testapp::PrefsPath(), bad);
        testapp::RestartProgram();
        EXPECT_TRUE(Main::Instance()->Visible());
        if (d.endsTheRead) {
            // A read that ends early leaves the last fields at start-up values, so FitWidth stays
            // at 640. The damaged folder length does not end the read, so it skips this check.
            EXPECT_EQ(Main::Instance()->FitWidth, 640) << d.at;
        }
        ASSERT_TRUE(Quorvane_Module::SaveFolder) << d.at;
        // A huge flag count must not resize a block's flag array, which keeps its 9 entries.
        EXPECT_EQ(Quorvane_Module::KeyActions[1]->isActive.size(), 9u);
    }
}

TEST(Preferences, FailedWriteLeavesTheOldFile) {
    testapp::StartProgram();
    std::string first = Save();
    // The temporary file cannot be made: nothing is written and the old file stays whole.
    auto temp = testapp::PrefsPath().parent_path() / ".Tillowen Prefs.new";
    // A directory with the temporary file's name stops SavePref from making that file, so the
    // Quality change must never reach the real file.
    std::filesystem::create_directory(temp);
    Main::Instance()->Quality = 10;
    Quorvane_Module::SavePref();
    EXPECT_EQ(testapp::ReadFile(testapp::PrefsPath()), first);
}

// A full disk: the write fails with the system's reason in the report, the old file stays whole
// and the temporary file goes.
TEST(Preferences, WriteOnAFullDiskSaysWhyAndKeepsTheOldFile) {
    namespace fs = std::filesystem;
    testapp::StartProgram();
    const fs::path folder = testapp::PrefsPath().parent_path();
    moviestest::SmallDisk disk(folder, 1);
    // Without a mounted small disk the test is skipped, so the rest only runs with root rights.
    if (!disk.Mounted()) {
        GTEST_SKIP() << "a small disk needs root";
    }
    const std::string first = Save();
    disk.Fill();
    Main::Instance()->Quality = 10;
    ::testing::internal::CaptureStderr();
    Quorvane_Module::SavePref();
    // The report goes to standard error and is captured here; it must carry the system's "No space
    // left on device" text.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_EQ(testapp::ReadFile(testapp::PrefsPath()), first);
    // After the failed write the temporary file is removed rather than left beside the old file.
    EXPECT_FALSE(fs::exists(folder / ".Tillowen Prefs.new"));
}

// Region origins at the integer limits (a damaged or foreign file) come back as positions a
// screen can have, so the region window's frame around them is no overflow (UBSan in the asan
// tree); positions within that range are kept.
TEST(Preferences, RegionOriginsAtTheIntegerLimitsAreKeptToScreenPositions) {
    testapp::StartProgram();
    constexpr int kMin = std::numeric_limits<std::int32_t>::min();
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {{kMin, kMax, -32768, 32767}, {kMax, kMin, 32767, -32768}, {-5000, 20000, -5000, 20000}};
    for (const auto& c : cases) {
        auto main = Main::Instance();
        main->posX = c.x;
        main->posY = c.y;
        auto& action = *Quorvane_Module::KeyActions[3];
        // The action's origin takes x and y swapped, so each axis of both origins meets both
        // limits.
        action.posX = c.y;
        action.posY = c.x;
        Save();
        testapp::RestartProgram();
        main = Main::Instance();
        EXPECT_EQ(main->posX, c.wantX) << c.x;
        EXPECT_EQ(main->posY, c.wantY) << c.y;
        EXPECT_EQ(Quorvane_Module::KeyActions[3]->posX, c.wantY) << c.y;
        EXPECT_EQ(Quorvane_Module::KeyActions[3]->posY, c.wantX) << c.x;
        // The record start's region window opens around the origin, and is cancelled.
        main->CheckBox4->SetValue(false);
        main->StartRecord();
        auto region = screenWin::Instance();
        EXPECT_TRUE(region->Visible());
        region->Cancel();
        // Cancelling the region window must leave the program not recording.
        EXPECT_FALSE(main->isRecording);
    }
}

TEST(Preferences, CursorNameThatIsNoPlainFileNameKeepsTheBuiltInPointer) {
    testapp::StartProgram();
    // The built-in pointer is captured before any restart; later values are compared to this one.
    auto builtIn = Main::Instance()->MousePic;
    for (const char* name : {"../../etc/passwd", "..", ".", "a/b.kvz", ""}) {
        Quorvane_Module::SelectedCursor = name;
        std::string file = Save();
        testapp::RestartProgram();
        EXPECT_EQ(Main::Instance()->MousePic, builtIn) << name;
        // The stored name survives the round trip unchanged, even though it is not used to load a
        // pointer.
        EXPECT_EQ(Quorvane_Module::SelectedCursor, name);
    }
}

// A preferences file reached through links (a dotfiles folder) stays a link; the file at the end
// of the chain gets the settings. A loop of links gets nothing written.
TEST(Preferences, LinkedFileStaysALinkAndItsTargetGetsTheSettings) {
    namespace fs = std::filesystem;
    testapp::StartProgram();
    const fs::path prefs = testapp::PrefsPath();
    const fs::path dotfiles = testapp::TempDir();
    struct Case {
        const char* name;
        std::function<fs::path()> make; // makes the link(s); returns the file that gets the settings
    } cases[] = {
        {"relative",
         [&] {
             testapp::WriteFile(dotfiles / "a", "old");
             // The link's target is written relative to the folder holding the link, so it
             // resolves from there.
             fs::create_symlink(fs::relative(dotfiles / "a", prefs.parent_path()), prefs);
             return dotfiles / "a";
         }},
        {"chain",
         [&] {
             testapp::WriteFile(dotfiles / "b", "old");
             fs::create_symlink(dotfiles / "b", dotfiles / "b-link");
             fs::create_symlink(dotfiles / "b-link", prefs);
             return dotfiles / "b";
         }},
        {"dangling",
         [&] {
             fs::create_symlink(dotfiles / "c", prefs);
             return dotfiles / "c";
         }},
        {"loop",
         [&] {
             fs::create_symlink(dotfiles / "d2", dotfiles / "d1");
             fs::create_symlink(dotfiles / "d1", dotfiles / "d2");
             fs::create_symlink(dotfiles / "d1", prefs);
             // A loop has no file at its end, so the empty path skips the content check and only
             // the link and leftover checks run.
             return fs::path();
         }},
    };
    for (const auto& c : cases) {
        // Removing prefs removes the link left by the previous case, not the file it points to.
        fs::remove(prefs);
        fs::path target = c.make();
        Quorvane_Module::SavePref();
        // symlink_status looks at prefs itself, so this fails if the save replaced the link with a
        // plain file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(prefs))) << c.name;
        if (!target.empty()) {
            std::string bytes = testapp::ReadFile(target);
            // The file at the end of the chain starts with the same two bytes as the default
            // prefix, and its length is at least the size with an empty path.
            EXPECT_EQ(Hex(bytes.substr(0, 2)), "00 01 ") << c.name;
            EXPECT_GE(bytes.size(), 771u) << c.name;
        }
        for (const auto& e : fs::directory_iterator(dotfiles)) {
            // No temporary ".new" file may be left in the folder the links point into, including
            // in the loop case.
            EXPECT_EQ(e.path().string().find(".new"), std::string::npos) << c.name << ": left " << e.path();
        }
    }
}
