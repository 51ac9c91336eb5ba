// "Create": the writer of cursor files. The file goes to a hidden temporary name in the cursor
// folder first and takes its real name only once it is complete, so a full disk or a failing
// write never leaves a half cursor behind under the user's name.
#include <cmath>
#include <filesystem>

#include "app/FileTypes.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "cursors/newCursorWin.h"

using namespace platform;

namespace {

const char* const kCreateError = "Error occurred while creating the cursor file.";

void Refuse(const std::string& message) {
    Beep();
    MsgBox(message);
}

// The message of a failed "Create", with why under it.
void RefuseCreate(const std::string& why) {
    Refuse(std::string(kCreateError) + "\n\n" + why);
}

std::string Quoted(const std::string& text) {
    return "\u201c" + text + "\u201d";
}

// Why the system refused the file, in the file layer's words. The file has a hidden temporary
// name until it is complete: the folder is what the user knows.
std::string CannotWrite(const FolderItem& folder, const std::string& reason) {
    return "Cannot write into " + Quoted(folder.AbsolutePath()) + (reason.empty() ? "." : ": " + reason);
}

// The block of W x H pixels, column by column, red, green, blue; pixels the picture does not
// cover are black.
std::string PixelBlock(const Picture& p, int w, int h) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Color c = (x < p.Width() && y < p.Height()) ? p.Pixel(x, y) : 0;
            bytes.push_back(static_cast<char>((c >> 16) & 255));
            bytes.push_back(static_cast<char>((c >> 8) & 255));
            bytes.push_back(static_cast<char>(c & 255));
        }
    }
    return bytes;
}

// A typed offset that is no finite number ("1e400") is stored as 0, so every reader gets a number.
double Offset(const std::string& text) {
    double v = Val(text);
    return std::isfinite(v) ? v : 0.0;
}

// Why a typed name makes no cursor file in `folder`; empty when it makes one. A name whose file
// would be hidden (".kvz" for "", "..kvz" for ".") is refused too: the list never shows it.
std::string NameRefused(const std::string& name, const FolderItemPtr& folder) {
    if (!folder || !folder->Directory()) {
        return "The cursor folder " + (folder ? Quoted(folder->AbsolutePath()) + " " : std::string()) +
               "is not a folder.";
    }
    if (name.empty()) {
        return "A cursor needs a name.";
    }
    if (name.front() == '.') {
        return "A cursor name may not start with " + Quoted(".") + ": its file would be hidden.";
    }
    if (name.find('/') != std::string::npos) {
        return "A cursor name may not hold " + Quoted("/") + ".";
    }
    if (name.find('\0') != std::string::npos) {
        return "A cursor name may not hold a null character.";
    }
    return {};
}

FolderItemPtr TemporaryChild(const FolderItem& folder, const std::string& name) {
    for (int i = 0;; ++i) {
        auto item = folder.Child("." + name + ".part" + std::to_string(i));
        if (!item || !item->Exists()) {
            return item;
        }
    }
}

} // namespace

void newCursorWin::PushButton3_Action() {
    const std::string fileName = EditField1->Text() + ".kvz";
    auto folder = Quorvane_Module::CursorFolder();
    const std::string refused = NameRefused(EditField1->Text(), folder);
    auto item = refused.empty() ? folder->Child(fileName) : nullptr;
    if (!item) {
        RefuseCreate(refused.empty() ? Quoted(EditField1->Text()) + " is no file name." : refused);
        return;
    }
    if (!pic1 && !pic2) {
        RefuseCreate("Load an image or a mask first.");
        return;
    }
    if (item->Exists()) {
        Refuse("A cursor with the same name already exists!");
        return;
    }
    const Picture& sized = pic1 ? *pic1 : *pic2;
    const int w = sized.Width(), h = sized.Height();
    // What the reader takes: a larger picture would make a file no one can load.
    constexpr int kLargest = Quorvane_Module::kLargestCursorSide;
    if (w > kLargest || h > kLargest) {
        RefuseCreate("A cursor picture is at most " + std::to_string(kLargest) +
                     " pixels wide and high; this one is " + std::to_string(w) + " x " + std::to_string(h) +
                     ".");
        return;
    }
    auto temp = TemporaryChild(*folder, fileName);
    std::string reason;
    auto stream = temp ? temp->CreateBinaryFile(*FileTypes::CursorFile(), &reason) : nullptr;
    if (!stream) {
        RefuseCreate(CannotWrite(*folder, reason));
        return;
    }

    if (!pic1) {
        pic1 = std::make_shared<Picture>(pic2->Width(), pic2->Height());
    }
    if (!pic2) {
        pic2 = std::make_shared<Picture>(pic1->Width(), pic1->Height());
        Graphics& g = pic2->Graphics();
        g.ForeColor = RGB(0, 0, 0);
        g.FillRect(0, 0, pic2->Width(), pic2->Height());
    }

    stream->WriteDouble(Offset(EditField3->Text()));
    stream->WriteDouble(Offset(EditField2->Text()));
    stream->WriteInt16(static_cast<std::int16_t>(w));
    stream->WriteInt16(static_cast<std::int16_t>(h));
    stream->Write(PixelBlock(*pic1, w, h));
    stream->Write(PixelBlock(*pic2, w, h));
    stream->Flush();
    stream->Close();
    const bool written = !stream->WriteError();

    // A hard link takes the name only while it is free, so a file made meanwhile under the same
    // name is never replaced; a file system without hard links gets a rename.
    std::error_code ec;
    if (written) {
        std::filesystem::create_hard_link(temp->Path(), item->Path(), ec);
        if (ec && !item->Exists()) {
            ec.clear();
            std::filesystem::rename(temp->Path(), item->Path(), ec);
        }
    }
    temp->Delete();
    if (!written) {
        RefuseCreate(CannotWrite(*folder, stream->WriteErrorReason()));
        return;
    }
    if (ec) {
        RefuseCreate("Cannot name the cursor file " + Quoted(item->AbsolutePath()) + ": " + ec.message());
        return;
    }
    btnreturn = true;
    Hide();
}
