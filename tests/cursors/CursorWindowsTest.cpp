// The cursor list, its delete confirmation and the cursor editor's Create, with the real windows
// in the program: the bytes Create writes, what the list shows and what Select and Delete do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "cursors/DeleteWin.h"
#include "cursors/cursorlist.h"
#include "cursors/newCursorWin.h"
#include "keys/ActionWin.h"
#include "platform/PluginKit.h"
#include "recording/Main.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Writes the low 16 bits of v, high byte first; 320 gives the bytes 0x01 and 0x40.
std::string BE16(int v) {
    return {static_cast<char>((v >> 8) & 255), static_cast<char>(v & 255)};
}

// Takes red from bits 16 to 23, green from bits 8 to 15 and blue from bits 0 to 7: RGB(200, 10, 3)
// gives "\xC8\x0A\x03".
std::string Triple(Color c) {
    return {static_cast<char>((c >> 16) & 255), static_cast<char>((c >> 8) & 255),
            static_cast<char>(c & 255)};
}

// A picture whose pixel (x, y) has the colour (x * 40, y * 40, base).
PicturePtr Pattern(int w, int h, int base) {
    auto p = std::make_shared<Picture>(w, h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            p->SetPixel(x, y, RGB(x * 40, y * 40, base));
        }
    }
    return p;
}

// The bytes of a cursor file: offsets, size, then the image and mask pixels column by column.
std::string CursorBytes(const std::string& offsets, int w, int h, const std::function<Color(int, int)>& image,
                        const std::function<Color(int, int)>& mask) {
    // A file is 20 + 6 * w * h bytes: 16 offset bytes, two 2-byte sizes, and three bytes per pixel
    // for each of the two pictures; a 4 x 4 cursor takes 20 + 96 = 116.
    std::string out = offsets + BE16(w) + BE16(h);
    // The whole image is written before the mask, and within each picture x is the outer loop, so
    // pixel (0, 1) follows (0, 0).
    for (const auto& f : {image, mask}) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                out += Triple(f(x, y));
            }
        }
    }
    return out;
}

class CursorWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        folder = Need(Quorvane_Module::CursorFolder()).Path();
        // The folder sits beside the test program: start every case from an empty one.
        for (const auto& e : fs::directory_iterator(folder)) {
            fs::remove_all(e.path());
        }
    }

    // A cursor file in the folder: a w x h picture of colour c, opaque.
    void AddCursor(const std::string& name, int w, int h, Color c) {
        // Zero bytes give both offsets as 0, and an all-black mask leaves every pixel shown, as
        // the maskless cursor loaded in CreateWritesTheFileColumnByColumn shows.
        testapp::WriteFile(folder / name, CursorBytes(
                                              std::string(16, '\0'), w, h, [c](int, int) { return c; },
                                              [](int, int) { return Color(0); }));
    }

    // Runs Create on a fresh editor holding these inputs; returns the messages it showed.
    std::vector<std::string> Create(const std::string& name, PicturePtr image, PicturePtr mask,
                                    const std::string& x = "0", const std::string& y = "0") {
        // EditField3 holds the x offset and EditField2 the y offset, as the centring in
        // EditorLoadsAnImageThroughTheFileDialogAndPreviewsIt shows.
        editor = newCursorWin::Instance();
        editor->EditField1->SetText(name);
        editor->EditField3->SetText(x);
        editor->EditField2->SetText(y);
        editor->pic1 = std::move(image);
        editor->pic2 = std::move(mask);
        // The answerer lives through the push, so Messages() holds every message Create showed.
        moviestest::DialogAnswerer answerer;
        editor->PushButton3->Push();
        return answerer.Messages();
    }

    std::string FileBytes(const std::string& name) { return testapp::ReadFile(folder / name); }

    std::vector<std::string> Rows(cursorlist& list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list.ListBox1->ListCount(); ++i) {
            rows.push_back(list.ListBox1->List(i));
        }
        return rows;
    }

    fs::path folder;
    std::shared_ptr<newCursorWin> editor;
};

TEST_F(CursorWindowsTest, CreateWritesTheFileColumnByColumn) {
    struct Case {
        const char* what;
        PicturePtr image, mask;
        std::string x, y, bytes;
    };
    auto red = std::make_shared<Picture>(1, 1);
    red->SetPixel(0, 0, RGB(200, 10, 3));
    auto bigMask = Pattern(3, 4, 9); // larger than the 2 x 3 image: only its top-left 2 x 3 count
    // The first file is 16 zero offset bytes, the size 1 x 1, the red pixel and three zero bytes
    // of black mask; in the second, the offset bytes are the big-endian doubles -16 and -16.5, and
    // the mask bytes come only from bigMask's top-left 2 x 3 pixels.
    const Case cases[] = {
        {"1x1, no mask: black mask", red, nullptr, "0", "0",
         std::string(16, '\0') + BE16(1) + BE16(1) + "\xC8\x0A\x03" + std::string(3, '\0')},
        {"2x3 with a larger mask", Pattern(2, 3, 7), bigMask, "-16", "-16.5",
         CursorBytes(
             std::string("\xC0\x30\0\0\0\0\0\0\xC0\x30\x80\0\0\0\0\0", 16), 2, 3,
             [](int x, int y) { return RGB(x * 40, y * 40, 7); },
             [](int x, int y) { return RGB(x * 40, y * 40, 9); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty message list means Create succeeded; the file takes the typed name plus ".kvz".
        EXPECT_TRUE(Create(c.what, c.image, c.mask, c.x, c.y).empty());
        EXPECT_EQ(FileBytes(std::string(c.what) + ".kvz"), c.bytes);
        // After a successful Create the editor reports btnreturn and hides, but stays open until
        // it is closed here.
        EXPECT_TRUE(editor->btnreturn);
        EXPECT_FALSE(editor->Visible());
        editor->Close();
    }
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
        ++files;
    }
    // Two cases made two files, so no temporary file Create used while writing is left in the
    // folder.
    EXPECT_EQ(files, 2);
    // The maskless cursor loads fully opaque, with its typed offsets.
    auto loaded =
        Quorvane_Module::LoadCursor(Quorvane_Module::CursorFolder()->Child("2x3 with a larger mask.kvz"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Quorvane_Module::CursorOffsetY, -16.5);
    loaded =
        Quorvane_Module::LoadCursor(Quorvane_Module::CursorFolder()->Child("1x1, no mask: black mask.kvz"));
    ASSERT_TRUE(loaded);
    // The mask written as three zero bytes loads as black.
    EXPECT_EQ(loaded->Mask()->Pixel(0, 0), RGB(0, 0, 0));
}

TEST_F(CursorWindowsTest, CreateFromAMaskAloneTakesTheMasksSize) {
    EXPECT_TRUE(Create("Shape", nullptr, Pattern(2, 2, 5)).empty());
    std::string bytes = FileBytes("Shape.kvz");
    // 20 header bytes plus 6 bytes for each pixel of a 2 x 2 picture.
    ASSERT_EQ(bytes.size(), 20u + 6 * 4);
    EXPECT_EQ(bytes.substr(16, 4), BE16(2) + BE16(2));
    // Bytes 32 to 43 are the mask, after the 12 image bytes at 20, in the column order (0,0),
    // (0,1), (1,0), (1,1).
    EXPECT_EQ(bytes.substr(32, 12),
              Triple(RGB(0, 0, 5)) + Triple(RGB(0, 40, 5)) + Triple(RGB(40, 0, 5)) + Triple(RGB(40, 40, 5)));
    // With only a mask given, Create fills pic1 with a picture of the mask's size.
    ASSERT_TRUE(editor->pic1);
    EXPECT_EQ(editor->pic1->Width(), 2);
}

TEST_F(CursorWindowsTest, CreateRefusesAnExistingNameAndMissingPictures) {
    const std::string before = "not a cursor, but the user's file";
    testapp::WriteFile(folder / "Taken.kvz", before);
    // An existing file of that name is refused even when it is no cursor, and it keeps its bytes.
    EXPECT_EQ(Create("Taken", Pattern(2, 2, 1), nullptr),
              std::vector<std::string>{"A cursor with the same name already exists!"});
    EXPECT_EQ(FileBytes("Taken.kvz"), before);
    EXPECT_FALSE(editor->btnreturn);
    EXPECT_TRUE(editor->Visible());
    EXPECT_FALSE(editor->pic2) << "nothing is completed before the checks pass";
    editor->Close();

    // No pictures at all, a name with a folder in it, and names whose file would be hidden from
    // the list: each says why under the message, once.
    const std::string message = "Error occurred while creating the cursor file.\n\n";
    const std::string noPicture = "Load an image or a mask first.";
    const std::string dot = "A cursor name may not start with \u201c.\u201d: its file would be hidden.";
    struct Case {
        std::string name;
        bool image;
        std::string why;
    } cases[] = {{"Empty", false, noPicture},
                 {"Taken", false, noPicture},
                 {"a/b", true, "A cursor name may not hold \u201c/\u201d."},
                 {"", true, "A cursor needs a name."},
                 {".", true, dot},
                 {"..", true, dot},
                 {".dot", true, dot}};
    // "Taken" without a picture gets the missing-picture reason, not the existing-name message, so
    // the picture check comes before the name is looked up in the folder.
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.name, c.image ? Pattern(1, 1, 1) : nullptr, nullptr),
                  std::vector<std::string>{message + c.why})
            << c.name;
        EXPECT_FALSE(editor->btnreturn);
        editor->Close();
    }
    // A refused name writes nothing, so only the user's "Taken.kvz" remains.
    EXPECT_FALSE(fs::exists(folder / "Empty.kvz"));
    EXPECT_EQ(FileBytes("Taken.kvz"), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) {
        left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"Taken.kvz"});
}

// A picture larger than a pointer picture can be is refused, naming the limit, and makes no
// file: the reader would refuse it. The largest one is written and reads back.
TEST_F(CursorWindowsTest, CreateRefusesPicturesLargerThanAPointerCanBe) {
    const int most = Quorvane_Module::kLargestCursorSide;
    // A side over the limit is refused whichever side it is; a picture at the limit is made and
    // must load.
    struct Case {
        int w, h;
        bool made;
    } cases[] = {{most + 1, 1, false}, {1, most + 1, false}, {most, 2, true}};
    for (const auto& c : cases) {
        const std::string name = "Big" + std::to_string(c.w) + "x" + std::to_string(c.h);
        auto messages = Create(name, Pattern(c.w, c.h, 1), nullptr);
        if (c.made) {
            EXPECT_TRUE(messages.empty()) << name;
            // LoadCursor returns a cursor only when the reader accepts the file, so this ties the
            // writer's limit to the reader's.
            EXPECT_TRUE(Quorvane_Module::LoadCursor(platform::FolderItem::FromPath(folder / (name + ".kvz"))))
                << name;
        } else {
            EXPECT_EQ(messages,
                      std::vector<std::string>{"Error occurred while creating the cursor file.\n\n"
                                               "A cursor picture is at most " +
                                               std::to_string(most) + " pixels wide and high; this one is " +
                                               std::to_string(c.w) + " x " + std::to_string(c.h) + "."});
            EXPECT_FALSE(fs::exists(folder / (name + ".kvz")));
        }
        editor->Close();
    }
}

// A cursor folder on a full disk or a read-only one: Create says so, with the system's words,
// and leaves no file (not even its temporary one).
TEST_F(CursorWindowsTest, CreateOnAFullOrReadOnlyDiskSaysWhyAndLeavesNoFile) {
    // SmallDisk mounts a small file system at the cursor folder; without the right to mount,
    // Mounted() is false and the case is skipped.
    moviestest::SmallDisk disk(folder, 1);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a small disk needs root";
    }
    // 600 x 600 pixels are 2 MB of pixels in the file: more than the disk holds.
    auto messages = Create("Large", Pattern(600, 600, 1), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error occurred while creating the cursor file.\n\nCannot write into \u201c" +
                               folder.string() + "\u201d: No space left on device");
    // Names() lists what the disk holds: empty means neither the cursor nor a temporary file
    // remains.
    EXPECT_TRUE(disk.Names().empty());
    editor->Close();

    // The same kind of Create is then tried on a disk that refuses every write.
    ASSERT_TRUE(disk.MakeReadOnly());
    messages = Create("Small", Pattern(2, 2, 1), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error occurred while creating the cursor file.\n\nCannot write into \u201c" +
                               folder.string() + "\u201d: Read-only file system");
    EXPECT_TRUE(disk.Names().empty());
    editor->Close();
}

TEST_F(CursorWindowsTest, OffsetsThatAreNoFiniteNumberAreWrittenAsZero) {
    // "1e400" is beyond the range of a double, and it is written as 0 like "nan" and "inf"; a
    // finite offset on the other axis is kept.
    struct Case {
        const char* x;
        const char* y;
        double wantX, wantY;
    } cases[] = {{"1e400", "-1e400", 0, 0}, {"nan", "inf", 0, 0}, {"-3.5", "1e400", -3.5, 0}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "Off" + std::to_string(n++);
        EXPECT_TRUE(Create(name, Pattern(1, 1, 1), nullptr, c.x, c.y).empty()) << c.x;
        editor->Close();
        std::string bytes = FileBytes(name + ".kvz");
        // 16 offset bytes, 4 size bytes and 6 bytes for the one pixel.
        ASSERT_EQ(bytes.size(), 26u);
        double x, y;
        std::uint64_t u = 0;
        // Eight bytes are joined high byte first into an integer and copied bit for bit into a
        // double, so the check does not depend on the machine's byte order.
        for (int i = 0; i < 8; ++i) {
            u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        }
        std::memcpy(&x, &u, 8);
        u = 0;
        for (int i = 8; i < 16; ++i) {
            u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        }
        std::memcpy(&y, &u, 8);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
}

TEST_F(CursorWindowsTest, EditorLoadsAnImageThroughTheFileDialogAndPreviewsIt) {
    auto png = testapp::TempDir() / "big.png";
    // A 64 x 40 picture filled blue, saved as a PNG for the file dialog to hand back.
    auto source = std::make_shared<Picture>(64, 40);
    Graphics& g = source->Graphics();
    g.ForeColor = RGB(0, 0, 255);
    g.FillRect(0, 0, 64, 40);
    ASSERT_TRUE(source->SavePNG(*FolderItem::FromPath(png)));

    editor = newCursorWin::Instance();
    {
        // The answerer picks this path in the file dialog that Image... (PushButton2) opens.
        moviestest::DialogAnswerer answerer(png);
        editor->PushButton2->Push();
    }
    ASSERT_TRUE(editor->pic1);
    EXPECT_EQ(editor->pic1->Width(), 64);
    auto preview = editor->Canvas3->Backdrop();
    ASSERT_TRUE(preview);
    // With both offsets at 0, the pointer's red cross pixel at (55, 50) sits just left of the
    // image's top-left corner at (56, 50).
    EXPECT_EQ(preview->Pixel(55, 50), RGB(255, 0, 0)) << "the pointer's cross";
    EXPECT_EQ(preview->Pixel(56, 50), RGB(0, 0, 255)) << "the image's corner on the pointer";
    EXPECT_NE(preview->Pixel(54, 50), RGB(0, 0, 255));

    // BevelButton2 sets the offsets to minus half the image, -64 / 2 and -40 / 2, which centres it
    // on the pointer.
    editor->BevelButton2->Push();
    EXPECT_EQ(editor->EditField3->Text(), "-32");
    EXPECT_EQ(editor->EditField2->Text(), "-20");
    // The image now spans (56 - 32, 50 - 20) = (24, 30) to (87, 69), so (30, 35) is blue.
    EXPECT_EQ(editor->Canvas3->Backdrop()->Pixel(30, 35), RGB(0, 0, 255)) << "the preview followed";

    // A drag of (+5, -8), from (10, 20) to (15, 12), moves the offsets by the same amounts: -32 +
    // 5 = -27 and -20 - 8 = -28.
    editor->Canvas3_MouseDown(10, 20);
    editor->Canvas3_MouseDrag(15, 12);
    EXPECT_EQ(editor->EditField3->Text(), "-27");
    EXPECT_EQ(editor->EditField2->Text(), "-28");
}

// Image... and Mask... start in the user's pictures folder (the home folder without one), then
// where the last picture was chosen, across editors.
TEST_F(CursorWindowsTest, PictureChoosersStartInThePicturesFolderThenWhereTheLastPictureWas) {
    const auto home = testapp::TempDir();
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    const auto elsewhere = testapp::TempDir() / "shots";
    fs::create_directories(elsewhere);
    ASSERT_TRUE(Pattern(4, 4, 1)->SavePNG(*FolderItem::FromPath(elsewhere / "arrow.png")));
    // Each step: whether ~/Pictures is made first, the button, the folder its dialog must open
    // in, the file chosen (none: the dialog is cancelled).
    struct Step {
        bool makePictures, mask;
        fs::path opensIn, choose;
    } steps[] = {{false, false, home, {}},
                 {false, true, home, {}},
                 {true, false, home / "Pictures", elsewhere / "arrow.png"},
                 {false, true, elsewhere, {}},
                 {false, false, elsewhere, {}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.opensIn.string() + (step.mask ? " for Mask..." : " for Image..."));
        if (step.makePictures) {
            fs::create_directories(home / "Pictures");
        }
        // Each step uses a new editor, so the remembered folder must outlast the editor that chose
        // it.
        editor = newCursorWin::Instance();
        {
            // An empty path cancels the dialog; Folders() records the folder each dialog opened
            // in.
            moviestest::DialogAnswerer answerer(step.choose);
            (step.mask ? editor->PushButton1 : editor->PushButton2)->Push();
            ASSERT_EQ(answerer.Folders().size(), 1u);
            EXPECT_TRUE(fs::equivalent(answerer.Folders()[0], step.opensIn)) << answerer.Folders()[0];
        }
        editor->Close();
    }
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(CursorWindowsTest, ListShowsTheFoldersCursorsWithThumbnails) {
    AddCursor("Arrow.kvz", 20, 11, RGB(0, 128, 0));
    // The dot file and the text file must both stay out of the list, which leaves one row.
    AddCursor(".Ghost.kvz", 4, 4, RGB(1, 2, 3));
    testapp::WriteFile(folder / "Notes.txt", "notes");
    // "Default" names no file in the folder, so no row is preselected, and Select and Delete start
    // disabled.
    Quorvane_Module::SelectedCursor = "Default";
    auto list = cursorlist::Instance();
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"Arrow.kvz"});
    EXPECT_EQ(list->ListBox1->ListIndex(), -1);
    EXPECT_FALSE(list->PushButton1->Enabled());
    EXPECT_FALSE(list->BevelButton2->Enabled());

    Picture name(160, 25);
    EXPECT_TRUE(list->ListBox1_CellTextPaint(name.Graphics(), 0, 0, 2, 17));
    Picture cell(55, 25);
    Quorvane_Module::CursorOffsetX = -3;
    // Column 1 of row 0 draws the thumbnail; the module's offset is set beforehand to show that
    // drawing it loads no cursor into use.
    ASSERT_TRUE(list->ListBox1_CellBackgroundPaint(cell.Graphics(), 0, 1));
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, -3) << "thumbnails leave the cursor in use alone";
    // 20 x 11 pixels from (13, 7) end at (32, 17), the last green pixel checked below.
    EXPECT_EQ(cell.Pixel(13, 7), RGB(0, 128, 0)) << "a 20 x 11 picture sits unscaled at (13, 7)";
    EXPECT_EQ(cell.Pixel(32, 17), RGB(0, 128, 0));
    EXPECT_NE(cell.Pixel(12, 7), RGB(0, 128, 0));
    EXPECT_NE(cell.Pixel(33, 18), RGB(0, 128, 0));
    // The loaded thumbnail is kept in cursorImages under its file name.
    EXPECT_EQ(list->cursorImages.count("Arrow.kvz"), 1u);
    // Column 0, and a row past the last, draw no thumbnail and return false.
    EXPECT_FALSE(list->ListBox1_CellBackgroundPaint(cell.Graphics(), 0, 0));
    EXPECT_FALSE(list->ListBox1_CellBackgroundPaint(cell.Graphics(), 1, 1));

    // Selecting a row enables both buttons.
    list->ListBox1->SetListIndex(0);
    EXPECT_TRUE(list->PushButton1->Enabled());
    EXPECT_TRUE(list->BevelButton2->Enabled());
    list->Close();
}

TEST_F(CursorWindowsTest, NamedPipesAndFoldersAreNoCursorsAndNoPictures) {
    // Nobody ever writes into the pipes: a reader that waited for one would never return.
    AddCursor("Arrow.kvz", 4, 4, RGB(0, 128, 0));
    // mkfifo returns 0 on success; the pipe and the folder carry the .kvz ending, so only their
    // kind keeps them out of the list.
    ASSERT_EQ(mkfifo((folder / "Pipe.kvz").c_str(), 0600), 0);
    fs::create_directory(folder / "Folder.kvz");
    auto list = cursorlist::Instance();
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"Arrow.kvz"});
    list->Close();
    for (const char* name : {"Pipe.kvz", "Folder.kvz"}) {
        // LoadCursor must refuse both and return rather than wait on the pipe.
        EXPECT_FALSE(Quorvane_Module::LoadCursor(FolderItem::FromPath(folder / name))) << name;
    }

    // A pipe picked as the editor's image gives no picture.
    const auto pipe = testapp::TempDir() / "Pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    editor = newCursorWin::Instance();
    {
        moviestest::DialogAnswerer answerer(pipe);
        editor->PushButton2->Push();
    }
    // The dialog handed back the pipe, and the push has returned with pic1 still empty.
    EXPECT_FALSE(editor->pic1);
}

TEST_F(CursorWindowsTest, SelectInNormalModeLoadsTheCursorIntoTheMainWindow) {
    AddCursor("A.kvz", 3, 3, RGB(1, 1, 1));
    AddCursor("B.kvz", 5, 7, RGB(2, 2, 2));
    Quorvane_Module::SelectedCursor = "B.kvz";
    // PushButton6_Action on the main window opens the cursor list.
    Main::Instance()->PushButton6_Action();
    auto list = cursorlist::Instance();
    EXPECT_TRUE(list->Visible());
    EXPECT_EQ(list->ListBox1->Text(), "B.kvz") << "the cursor in use is preselected";

    list->ListBox1->SetListIndex(0);
    // PushButton1 is Select: in normal mode it loads the cursor into the main window and closes
    // the list.
    list->PushButton1->Push();
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "A.kvz");
    ASSERT_TRUE(Main::Instance()->MousePic);
    EXPECT_EQ(Main::Instance()->MousePic->Width(), 3);
    EXPECT_TRUE(list->IsClosed());
    // After closing, Instance() hands out a different list.
    EXPECT_NE(cursorlist::Instance(), list) << "a closed list is gone";
}

// A damaged cursor is refused with the reason; the cursor in use stays selected, in use, and in
// the preferences through a quit and a start.
TEST_F(CursorWindowsTest, SelectRefusesADamagedCursorSayingWhyAndKeepsTheOneInUse) {
    AddCursor("B.kvz", 5, 7, RGB(2, 2, 2));
    // A whole 4 x 4 file is 116 bytes; cut to 50, its sizes can still be read but its pixels fall
    // short.
    const std::string whole = CursorBytes(
        std::string(16, '\0'), 4, 4, [](int, int) { return Color(0); }, [](int, int) { return Color(0); });
    // "short" is 5 bytes, under the 20 of the header, so no size can be read; Huge has a header
    // only, with a width of 2000.
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"Cut.kvz", whole.substr(0, 50),
         "The cursor \"Cut\" cannot be used: its file is damaged: it holds 50 bytes where a picture of "
         "4 x 4 pixels takes 116."},
        {"Short.kvz", "short",
         "The cursor \"Short\" cannot be used: its file is damaged: it holds no picture."},
        {"Huge.kvz", std::string(16, '\0') + BE16(2000) + BE16(1),
         "The cursor \"Huge\" cannot be used: its file is damaged: its picture of 2000 x 1 pixels is larger "
         "than a cursor can be (1024 pixels a side)."},
        // Its size fields read "il" and "e,": 26988 x 25900 pixels.
        {"Text.kvz", "This is a text file, not a cursor.\n",
         "The cursor \"Text\" cannot be used: it is not a cursor file."},
    };
    for (const auto& c : cases) {
        testapp::WriteFile(folder / c.file, c.bytes);
    }
    Quorvane_Module::SelectedCursor = "B.kvz";
    Main::Instance()->PushButton6_Action();
    auto list = cursorlist::Instance();
    const auto before = Main::Instance()->MousePic;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto rows = Rows(*list);
        // Each damaged file's row is found by name in the list as it stands at that moment.
        const auto row = std::find(rows.begin(), rows.end(), c.file) - rows.begin();
        list->ListBox1->SetListIndex(static_cast<int>(row));
        std::vector<std::string> messages;
        {
            moviestest::DialogAnswerer answerer;
            list->PushButton1->Push();
            messages = answerer.Messages();
        }
        EXPECT_EQ(messages, std::vector<std::string>{c.says});
        EXPECT_EQ(Quorvane_Module::SelectedCursor, "B.kvz");
        // After a refusal the list selects the cursor in use again and stays open.
        EXPECT_EQ(list->ListBox1->Text(), "B.kvz") << "the cursor in use is selected again";
        EXPECT_EQ(Main::Instance()->MousePic, before);
        EXPECT_FALSE(list->IsClosed());
    }
    list->Close();

    // Saves the preferences and restarts, to show that the refused choices never reached them.
    Quorvane_Module::SavePref(); // as File > Quit does
    testapp::RestartProgram();
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "B.kvz");
    ASSERT_TRUE(Main::Instance()->MousePic);
    EXPECT_EQ(Main::Instance()->MousePic->Width(), 5);
    Main::Instance()->PushButton6_Action();
    EXPECT_EQ(cursorlist::Instance()->ListBox1->Text(), "B.kvz");
    cursorlist::Instance()->Close();
}

// Picking a cursor for an action key refuses what the list refuses in normal mode, with the
// reason, and keeps the list open on the name the action held.
TEST_F(CursorWindowsTest, SelectInPickModeRefusesUnusableCursorsSayingWhy) {
    AddCursor("Good.kvz", 3, 3, RGB(1, 1, 1));
    AddCursor("Gone.kvz", 3, 3, RGB(1, 1, 1));
    // 16 + 4 header bytes and 3 pixel bytes make the 23 that the message names.
    testapp::WriteFile(folder / "Cut.kvz", std::string(16, '\0') + BE16(4) + BE16(4) + "abc");
    testapp::WriteFile(folder / "Text.kvz", "This is a text file, not a cursor.\n");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        // First: refusing any cursor drops the rows of those gone.
        {"Gone.kvz", "The cursor \"Gone\" cannot be used: its file is gone."},
        {"Cut.kvz", "The cursor \"Cut\" cannot be used: its file is damaged: it holds 23 bytes where a "
                    "picture of 4 x 4 pixels takes 116."},
        {"Text.kvz", "The cursor \"Text\" cannot be used: it is not a cursor file."},
    };
    // A marked offset, to show that picking loads no cursor into use.
    Quorvane_Module::CursorOffsetX = -7;
    auto action = ActionWin::Instance();
    action->cursorSelection = "Good.kvz";
    Timer act;
    act.SetPeriod(200);
    // The list is modal inside PushButton6's push below, so this timer does the picking while the
    // list is up.
    act.Action = [&] {
        auto list = cursorlist::Instance();
        // The file is removed after the list was filled, so "Gone.kvz" is still a row when it is
        // picked.
        fs::remove(folder / "Gone.kvz"); // after the list was filled
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            list->SelectRow(c.file);
            std::vector<std::string> messages;
            {
                moviestest::DialogAnswerer answerer;
                list->PushButton1->Push();
                messages = answerer.Messages();
            }
            EXPECT_EQ(messages, std::vector<std::string>{c.says});
            EXPECT_TRUE(list->Visible());
            EXPECT_EQ(list->ListBox1->Text(), "Good.kvz");
        }
        const auto rows = Rows(*list);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Gone.kvz"), 0) << "a gone cursor leaves the list";
        // Good, Cut and Text remain.
        EXPECT_EQ(rows.size(), 3u);
        // PushButton2 ends the list without a choice, so cursorSelection keeps the name it held.
        list->PushButton2->Push();
    };
    act.SetMode(1);
    action->PushButton6->Push();
    EXPECT_EQ(action->cursorSelection, "Good.kvz");
    EXPECT_EQ(Quorvane_Module::CursorOffsetX, -7) << "picking leaves the cursor in use alone";
    // The pick flag, set by hand in SelectInPickModeOnlyHandsTheNameBack, is false once this list
    // is done.
    EXPECT_FALSE(Quorvane_Module::actionWinActivate);
    action->Close();
}

// Cursor files removed by other means while the list is open: shown again from the main window,
// or acted on with Select or Delete, the list loses the rows of every cursor whose file has gone;
// Select still says why it refuses the cursor.
TEST_F(CursorWindowsTest, CursorsWhoseFilesHaveGoneLeaveTheList) {
    const struct {
        const char* act;
        std::vector<std::string> says;
        const char* selected; // the row selected afterwards; empty: none
    } cases[] = {
        {"shown again", {}, "A.kvz"},
        {"Select", {"The cursor \"B\" cannot be used: its file is gone."}, "A.kvz"},
        {"Delete", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        // Each case starts from three new files, since the case before removed A and the list's
        // own case removed B and C.
        for (const char* name : {"A.kvz", "B.kvz", "C.kvz"}) {
            AddCursor(name, 3, 3, RGB(1, 1, 1));
        }
        Quorvane_Module::SelectedCursor = "A.kvz";
        Main::Instance()->PushButton6_Action();
        auto list = cursorlist::Instance();
        ASSERT_EQ(Rows(*list).size(), 3u);
        fs::remove(folder / "B.kvz");
        fs::remove(folder / "C.kvz");
        const std::string act = c.act;
        std::vector<std::string> messages;
        {
            moviestest::DialogAnswerer answerer;
            // The confirming timer is started only for Delete, where it presses the delete
            // window's PushButton1 after its period.
            Timer confirm;
            confirm.SetPeriod(200);
            confirm.Action = [] { DeleteWin::Instance()->PushButton1->Push(); };
            if (act == "shown again") {
                Main::Instance()->PushButton6_Action();
            } else if (act == "Select") {
                list->SelectRow("B.kvz");
                list->PushButton1->Push();
            } else {
                list->SelectRow("B.kvz");
                confirm.SetMode(1);
                list->BevelButton2->Push();
            }
            messages = answerer.Messages();
        }
        EXPECT_EQ(messages, c.says);
        EXPECT_EQ(cursorlist::Instance(), list) << "the list stays open";
        EXPECT_EQ(Rows(*list), std::vector<std::string>{"A.kvz"});
        EXPECT_EQ(list->ListBox1->Text(), c.selected);
        // Select and Delete are enabled only when a row is selected; an empty string in the case
        // means none is.
        EXPECT_EQ(list->PushButton1->Enabled(), *c.selected != '\0');
        EXPECT_EQ(list->BevelButton2->Enabled(), *c.selected != '\0');
        EXPECT_EQ(Quorvane_Module::SelectedCursor, "A.kvz");
        list->Close();
        // Removing A leaves the folder empty for the next case.
        fs::remove(folder / "A.kvz");
    }
}

TEST_F(CursorWindowsTest, SelectInPickModeOnlyHandsTheNameBack) {
    AddCursor("A.kvz", 3, 3, RGB(1, 1, 1));
    AddCursor("B.kvz", 5, 7, RGB(2, 2, 2));
    Quorvane_Module::SelectedCursor = "B.kvz";
    // actionWinActivate and pickSelection open the list in pick mode on the row "A.kvz".
    Quorvane_Module::actionWinActivate = true;
    cursorlist::pickSelection = "A.kvz";
    auto pic = Main::Instance()->MousePic;
    auto list = cursorlist::Instance();
    Timer act;
    act.SetPeriod(200);
    act.Action = [&] {
        EXPECT_EQ(list->ListBox1->Text(), "A.kvz");
        list->ListBox1->SetListIndex(1);
        list->PushButton1->Push();
    };
    act.SetMode(1);
    // ShowModal returns once Select has hidden the list; the timer makes the choice meanwhile.
    list->ShowModal();
    EXPECT_TRUE(list->btnreturn);
    EXPECT_EQ(list->ListBox1->Text(), "B.kvz");
    EXPECT_FALSE(list->Visible());
    // Pick mode hides the list rather than closing it, so the caller can still read ListBox1's
    // text.
    EXPECT_FALSE(list->IsClosed());
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "B.kvz");
    EXPECT_EQ(Main::Instance()->MousePic, pic);
    list->Close();
    Quorvane_Module::actionWinActivate = false;
}

TEST_F(CursorWindowsTest, DeleteAsksFirstAndRemovesRowAndFile) {
    AddCursor("A.kvz", 3, 3, RGB(1, 1, 1));
    AddCursor("B.kvz", 3, 3, RGB(2, 2, 2));
    auto list = cursorlist::Instance();
    list->Show();
    // Row 0 holds "A.kvz", the cursor to be deleted.
    list->ListBox1->SetListIndex(0);
    // The delete window is first answered with PushButton2, which keeps the file and both rows,
    // then with PushButton1, which removes the file and its row.
    for (bool confirm : {false, true}) {
        Timer answer;
        answer.SetPeriod(200);
        answer.Action = [confirm] {
            auto w = DeleteWin::Instance();
            EXPECT_TRUE(w->Visible());
            (confirm ? w->PushButton1 : w->PushButton2)->Push();
        };
        answer.SetMode(1);
        list->BevelButton2->Push();
        EXPECT_EQ(fs::exists(folder / "A.kvz"), !confirm);
        EXPECT_EQ(list->ListBox1->ListCount(), confirm ? 1 : 2);
    }
    EXPECT_EQ(list->ListBox1->List(0), "B.kvz");
    // After a deletion nothing is selected, so both buttons are disabled again.
    EXPECT_EQ(list->ListBox1->ListIndex(), -1);
    EXPECT_FALSE(list->PushButton1->Enabled());
    EXPECT_FALSE(list->BevelButton2->Enabled());
    list->Close();
}

TEST_F(CursorWindowsTest, DeleteThatFailsSaysSoAndKeepsTheRow) {
    // The cursor becomes a folder with a file in it once the list shows it: the file system
    // refuses to remove that.
    AddCursor("Full.kvz", 2, 2, RGB(0, 0, 0));
    auto list = cursorlist::Instance();
    list->Show();
    ASSERT_EQ(Rows(*list), std::vector<std::string>{"Full.kvz"});
    fs::remove(folder / "Full.kvz");
    // The file is replaced after the list was filled, so the row still names it.
    fs::create_directory(folder / "Full.kvz");
    testapp::WriteFile(folder / "Full.kvz" / "keep.txt", "the user's file");
    list->ListBox1->SetListIndex(0);
    Timer answer;
    answer.SetPeriod(200);
    answer.Action = [] { DeleteWin::Instance()->PushButton1->Push(); };
    answer.SetMode(1);
    std::vector<std::string> messages;
    {
        moviestest::DialogAnswerer answerer;
        list->BevelButton2->Push();
        messages = answerer.Messages();
    }
    ASSERT_EQ(messages.size(), 1u);
    // rfind at position 0 only tests whether the message starts with this text; the system's
    // reason follows it.
    EXPECT_EQ(messages[0].rfind("The cursor \"Full\" could not be deleted: ", 0), 0u) << messages[0];
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"Full.kvz"});
    EXPECT_EQ(testapp::ReadFile(folder / "Full.kvz" / "keep.txt"), "the user's file");
    list->Close();
}

TEST_F(CursorWindowsTest, NewRefillsTheListWhenACursorWasMade) {
    AddCursor("B.kvz", 3, 3, RGB(2, 2, 2));
    Quorvane_Module::SelectedCursor = "B.kvz";
    auto list = cursorlist::Instance();
    list->Show();
    Timer act;
    act.SetPeriod(200);
    act.Action = [] {
        auto e = newCursorWin::Instance();
        e->EditField1->SetText("A");
        e->pic1 = Pattern(2, 2, 3);
        e->PushButton3->Push();
    };
    act.SetMode(1);
    // BevelButton1 opens the editor, and the timer creates "A" in it while it is up.
    list->BevelButton1->Push();
    // The refilled list holds the new file, sorted before B.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"A.kvz", "B.kvz"}));
    EXPECT_EQ(list->ListBox1->Text(), "B.kvz") << "back on the cursor in use";
    list->Close();
}

TEST_F(CursorWindowsTest, EditMenuActsOnTheFocusedCanvas) {
    editor = newCursorWin::Instance();
    editor->Show();
    editor->pic1 = Pattern(40, 30, 11);
    // Event_EnableMenuItems is what updates CanvasFocus, so it is called again after each change
    // of focus.
    editor->Event_EnableMenuItems();
    EXPECT_EQ(editor->CanvasFocus, nullptr) << "no canvas has the focus yet";

    editor->Canvas1->MouseDown(3, 3);
    ASSERT_TRUE(moviestest::WaitFor([&] { return editor->Canvas1->HasFocus(); }));
    editor->Event_EnableMenuItems();
    EXPECT_EQ(editor->CanvasFocus, editor->Canvas1.get());
    // Canvas1 shows pic1, so Cut empties the image and puts it on the clipboard.
    editor->RunMenuHandler("EditCut");
    EXPECT_FALSE(editor->pic1);
    auto clip = Clipboard().Picture();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Width(), 40) << "the full-size picture, not the 32 x 32 view";

    editor->Canvas2->MouseDown(3, 3);
    ASSERT_TRUE(moviestest::WaitFor([&] { return editor->Canvas2->HasFocus(); }));
    editor->RunMenuHandler("EditPaste");
    ASSERT_TRUE(editor->pic2);
    EXPECT_EQ(editor->pic2->Width(), 40);
    // Pattern's pixel (1, 2) is RGB(1 * 40, 2 * 40, 11), so the pasted picture arrived unchanged.
    EXPECT_EQ(editor->pic2->Pixel(1, 2), RGB(40, 80, 11));
    editor->RunMenuHandler("EditClear");
    EXPECT_FALSE(editor->pic2);

    editor->EditField1->SetFocus();
    ASSERT_TRUE(moviestest::WaitFor([&] { return editor->EditField1->HasFocus(); }));
    editor->Event_EnableMenuItems();
    EXPECT_EQ(editor->CanvasFocus, nullptr);
    editor->Close();
}

TEST_F(CursorWindowsTest, TheFocusedCanvasShowsAFocusRing) {
    editor = newCursorWin::Instance();
    editor->Show();
    // The screen with one canvas focused; the ring is all that differs between the two.
    auto focusedOn = [&](Canvas& c) {
        c.SetFocus();
        EXPECT_TRUE(moviestest::WaitFor([&] { return c.HasFocus(); }));
        // A condition that never holds makes WaitFor wait its full 300 ms, which gives the ring
        // time to be redrawn.
        moviestest::WaitFor([] { return false; }, 300);
        return ScreenshotMBS();
    };
    auto first = focusedOn(*editor->Canvas1);
    auto second = focusedOn(*editor->Canvas2);
    ASSERT_TRUE(first && second);
    int left = first->Width(), right = -1, top = first->Height(), bottom = -1, count = 0;
    for (int y = 0; y < first->Height(); ++y) {
        for (int x = 0; x < first->Width(); ++x) {
            if (first->Pixel(x, y) != second->Pixel(x, y)) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // A ring three pixels wide just outside each 32 x 32 canvas: the image canvas at (28, 70)
    // and the mask canvas at (28, 127).
    EXPECT_GE(count, 2 * 4 * 32) << "no focus ring moved from the image canvas to the mask canvas";
    // The ring's box reaches 3 pixels past the canvas on each side: 32 + 6 = 38.
    EXPECT_EQ(right - left + 1, 32 + 6);
    // From the image ring's top, 70 - 3 = 67, to the mask ring's bottom, 127 + 32 + 3 - 1 = 161,
    // is 95 rows.
    EXPECT_EQ(bottom - top + 1, (127 + 32 + 3) - (70 - 3));
    editor->Close();
}

} // namespace
