// The preferences file "Tillowen Prefs": every setting that outlives a run, written on quit and
// read once at start. Big-endian, version 1, no header of its own.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/BinaryStreamModule.h"
#include "app/CaptureModule.h"
#include "app/FileTypes.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"

using namespace platform;

namespace Quorvane_Module {

namespace {

const char* const kPrefsName = "Tillowen Prefs";
constexpr int kActionBound = 12;

// Ends the read of a damaged or cut-short file; what was read stays.
struct StopReading {};

class PrefReader {
public:
    explicit PrefReader(BinaryStream& s) : s_(s) {}
    void Require(std::int64_t bytes) {
        if (s_.Remaining() < bytes) {
            throw StopReading{};
        }
    }
    std::int16_t Int16() {
        Require(2);
        return s_.ReadInt16();
    }
    std::int32_t Int32() {
        Require(4);
        return s_.ReadInt32();
    }
    double Double() {
        Require(8);
        return s_.ReadDouble();
    }
    bool Boolean() {
        Require(1);
        return s_.ReadBoolean();
    }
    std::string ShortString() {
        Require(1);
        std::uint8_t n = s_.ReadUInt8();
        Require(n);
        return s_.Read(n);
    }
    std::string LongString() {
        std::int32_t n = Int32();
        if (n <= 0) {
            return {};
        }
        Require(n);
        return s_.Read(n);
    }
    std::string ModuleString() {
        std::int32_t n = Int32();
        if (n <= 0) {
            return {};
        }
        // The bytes, the encoding flag and perhaps its three numbers.
        Require(static_cast<std::int64_t>(n) + 1);
        s_.SetPosition(s_.Position() - 4);
        auto text = BinaryStreamModule::ReadEncodedString(s_);
        if (s_.EndOfFile()) {
            throw StopReading{};
        }
        return text.text;
    }
    // A count that drives a loop over an array: above the array's bound the file is damaged.
    int Count(int bound) {
        int n = Int16();
        if (n > bound) {
            throw StopReading{};
        }
        return n;
    }

private:
    BinaryStream& s_;
};

// A position on the screens as the file gives it, kept to what a screen position can be (X11
// names them in 16 signed bits): the program's arithmetic on it (the region window's frame, the
// camera's moves) never overflows.
int ScreenPosition(std::int32_t at) {
    return std::clamp<std::int32_t>(at, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

void ReadFields(PrefReader& r) {
    auto main = Main::Instance();
    auto mon = monitorWin::Instance();

    main->FPS = r.Double();
    main->Compression = r.ModuleString();
    main->Quality = r.Int16();
    main->EditField2->SetText(Str(r.Int32()));
    main->EditField3->SetText(Str(r.Int32()));
    // The window comes back where it was, moved only as far as it takes for the whole window,
    // title bar included, to be on the desktop; places that show the whole window stay as they are.
    const int mainLeft = r.Int32();
    const int mainTop = r.Int32();
    main->PlaceOnDesktop(mainLeft, mainTop, ScreenWidth(), ScreenHeight());
    main->CheckBox1->SetValue(r.Boolean());
    KeyCommand = r.Boolean();
    KeyOption = r.Boolean();
    KeyControl = r.Boolean();
    KeyShift = r.Boolean();
    main->PopupMenu1->SetListIndex(r.Int16());
    main->posX = ScreenPosition(r.Int32());
    main->posY = ScreenPosition(r.Int32());
    for (int i = 0; i < 12; ++i) {
        r.Int32();
        r.Int32();
    }
    SaveFolder = GetFolderItem(r.ShortString());
    r.Boolean();

    int records = r.Count(kActionBound);
    for (int k = 1; k <= records; ++k) {
        ActionClass& a = Need(KeyActions[static_cast<std::size_t>(k)]);
        int m = r.Count(8);
        for (int i = 1; i <= m; ++i) {
            a.isActive[static_cast<std::size_t>(i)] = r.Boolean();
        }
        m = r.Count(3);
        for (int i = 1; i <= m; ++i) {
            a.value[static_cast<std::size_t>(i)] = r.Int32();
        }
        m = r.Count(4);
        for (int i = 1; i <= m; ++i) {
            a.tbool[static_cast<std::size_t>(i)] = r.Boolean();
        }
        a.posX = ScreenPosition(r.Int32());
        a.posY = ScreenPosition(r.Int32());
    }
    audioSettings = r.LongString();
    main->CheckBox4->SetValue(r.Boolean());
    records = r.Count(kActionBound);
    for (int k = 1; k <= records; ++k) {
        ActionClass& a = Need(KeyActions[static_cast<std::size_t>(k)]);
        int m = r.Count(2);
        for (int i = 1; i <= m; ++i) {
            a.stringValue[static_cast<std::size_t>(i)] = r.LongString();
        }
    }
    mon->SetVisible(r.Boolean());
    int monLeft = r.Int32(), monTop = r.Int32();
    main->CheckBox5->SetValue(r.Boolean());
    // The monitor is never larger than the desktop (a size of 16000 x 16000 would take seconds
    // and a gigabyte to show), and stays where part of it can be seen.
    mon->SetWidth(std::min(r.Int32(), ScreenWidth()));
    mon->SetHeight(std::min(r.Int32(), ScreenHeight()));
    mon->PlaceOnDesktop(monLeft, monTop, ScreenWidth(), ScreenHeight());
    AcceptAgreement = r.Boolean();
    SelectedCursor = r.ShortString();
    // A name that is not a plain file name gives no item, so the built-in pointer stays.
    auto c = Need(CursorFolder()).Child(SelectedCursor);
    if (c && c->Exists()) {
        if (auto pic = LoadCursor(c)) {
            main->MousePic = pic;
        }
    }
    CaptureModule::CaptureSettings = r.ModuleString();
    main->isFitDimensions = r.Boolean();
    main->FitWidth = r.Int16();
    main->FitHeight = r.Int16();
}

// A compressor code that none of this machine's compressors has (a file from another machine)
// gives way to the first one offered, which the capture settings then show.
void KeepOfferedCompressor() {
    auto main = Main::Instance();
    const auto& types = main->compressionTypes;
    if (!types.empty() && std::find(types.begin(), types.end(), main->Compression) == types.end()) {
        main->Compression = types.front();
    }
}

void WriteFields(BinaryStream& s) {
    auto main = Main::Instance();
    auto mon = monitorWin::Instance();

    s.WriteInt16(1);
    s.WriteDouble(main->FPS);
    BinaryStreamModule::WriteString(s, main->Compression);
    s.WriteInt16(static_cast<std::int16_t>(main->Quality));
    s.WriteInt32(ToInteger(Val(main->EditField2->Text())));
    s.WriteInt32(ToInteger(Val(main->EditField3->Text())));
    s.WriteInt32(main->Left());
    s.WriteInt32(main->Top());
    s.WriteBoolean(main->CheckBox1->Value());
    s.WriteBoolean(KeyCommand);
    s.WriteBoolean(KeyOption);
    s.WriteBoolean(KeyControl);
    s.WriteBoolean(KeyShift);
    s.WriteInt16(static_cast<std::int16_t>(main->PopupMenu1->ListIndex()));
    s.WriteInt32(main->posX);
    s.WriteInt32(main->posY);
    for (int i = 0; i < 12; ++i) {
        s.WriteInt32(0);
        s.WriteInt32(0);
    }
    // A path too long for the short string is not stored cut: the Desktop is used at next start.
    std::string path = Need(SaveFolder).AbsolutePath();
    s.WritePString(path.size() <= 255 ? path : std::string());
    s.WriteBoolean(false);
    s.WriteInt16(kActionBound);
    for (int k = 1; k <= kActionBound; ++k) {
        const ActionClass& a = Need(KeyActions[static_cast<std::size_t>(k)]);
        s.WriteInt16(8);
        for (int i = 1; i <= 8; ++i) {
            s.WriteBoolean(a.isActive[static_cast<std::size_t>(i)]);
        }
        s.WriteInt16(3);
        for (int i = 1; i <= 3; ++i) {
            s.WriteInt32(ToInteger(a.value[static_cast<std::size_t>(i)]));
        }
        s.WriteInt16(4);
        for (int i = 1; i <= 4; ++i) {
            s.WriteBoolean(a.tbool[static_cast<std::size_t>(i)]);
        }
        s.WriteInt32(a.posX);
        s.WriteInt32(a.posY);
    }
    s.WriteInt32(static_cast<std::int32_t>(audioSettings.size()));
    s.Write(audioSettings);
    s.WriteBoolean(main->CheckBox4->Value());
    s.WriteInt16(kActionBound);
    for (int k = 1; k <= kActionBound; ++k) {
        const ActionClass& a = Need(KeyActions[static_cast<std::size_t>(k)]);
        s.WriteInt16(2);
        for (int i = 1; i <= 2; ++i) {
            const std::string& t = a.stringValue[static_cast<std::size_t>(i)];
            s.WriteInt32(static_cast<std::int32_t>(t.size()));
            s.Write(t);
        }
    }
    s.WriteBoolean(mon->Visible());
    s.WriteInt32(mon->Left());
    s.WriteInt32(mon->Top());
    s.WriteBoolean(main->CheckBox5->Value());
    s.WriteInt32(mon->Width());
    s.WriteInt32(mon->Height());
    s.WriteBoolean(AcceptAgreement);
    s.WritePString(SelectedCursor);
    BinaryStreamModule::WriteString(s, CaptureModule::CaptureSettings);
    s.WriteBoolean(main->isFitDimensions);
    s.WriteInt16(static_cast<std::int16_t>(main->FitWidth));
    s.WriteInt16(static_cast<std::int16_t>(main->FitHeight));
}

} // namespace

void SavePref() {
    const std::string failed = "The preferences were not saved";
    auto folder = SpecialFolder::Preferences();
    auto named = Need(folder).Child(kPrefsName);
    if (!named) {
        ReportFailure(failed, "\"" + folder->AbsolutePath() + "\" is not a folder");
        return;
    }
    // A preferences file kept elsewhere through a symbolic link (a dotfiles folder) stays a link:
    // the settings go to the file it names.
    std::string reason;
    auto target = named->LinkTarget(&reason);
    if (!target) {
        ReportFailure(failed, "\"" + named->AbsolutePath() + "\": " + reason);
        return;
    }
    // A named pipe or a device in the file's place is not the user's settings to replace.
    if (target->Exists() && !target->IsRegularFile()) {
        ReportFailure(failed, "\"" + target->AbsolutePath() + "\" is not a regular file");
        return;
    }
    // A file the user made read-only is kept as it is.
    if (target->Exists() && !target->IsWriteable()) {
        return;
    }
    // Written beside the old file and renamed over it, so a failing disk or a crash never leaves
    // the preferences empty or half-written.
    auto temp = FolderItem::FromPath(target->Path().parent_path() / ("." + target->Name() + ".new"));
    auto stream = temp->CreateBinaryFile(Need(FileTypes::Pref()), &reason);
    if (!stream) {
        ReportFailure(failed, "cannot create \"" + temp->AbsolutePath() + "\": " + reason);
        return;
    }
    if (target->Exists()) {
        // An existing file keeps its type, creator and permissions.
        if (!target->MacType().empty()) {
            temp->SetMacType(target->MacType());
        }
        if (!target->MacCreator().empty()) {
            temp->SetMacCreator(target->MacCreator());
        }
        temp->SetPermissions(target->Permissions());
    }
    stream->SetLength(0);
    WriteFields(*stream);
    stream->Flush();
    stream->Close();
    if (stream->WriteError()) {
        ReportFailure(failed, "cannot write \"" + temp->AbsolutePath() + "\": " + stream->WriteErrorReason());
        temp->Delete();
    } else if (std::rename(temp->Path().c_str(), target->Path().c_str()) != 0) {
        ReportFailure(failed, "cannot replace \"" + target->AbsolutePath() + "\": " + std::strerror(errno));
        temp->Delete();
    }
}

void LoadPref() {
    auto item = Need(SpecialFolder::Preferences()).Child(kPrefsName);
    if (item && item->Exists()) {
        std::string reason;
        auto stream = item->OpenAsBinaryFile(false, &reason);
        if (!stream) {
            // Not shown: the program starts with its own settings all the same.
            ReportFailure("The preferences were not read", "\"" + item->AbsolutePath() + "\": " + reason);
        } else {
            PrefReader r(*stream);
            try {
                std::int16_t version = r.Int16();
                if (version >= 1) {
                    ReadFields(r);
                }
            } catch (const StopReading&) {
                // A damaged or cut-short file: the settings read so far stay, the rest keep
                // their start-up values.
            }
            stream->Close();
        }
    }
    KeepOfferedCompressor();
    // Always last, with or without a file: a sound input is chosen when none is.
    Main::Instance()->CheckAudio();
}

} // namespace Quorvane_Module
