// The module string, the short string and the bare long string of the binary files.

#include <gtest/gtest.h>

#include "TestApp.h"
#include "app/BinaryStreamModule.h"

using namespace platform;

namespace {
// A stream over a scratch file holding the given bytes.
BinaryStreamPtr StreamWith(const std::string& bytes) {
    auto p = testapp::TempDir() / "s.bin";
    testapp::WriteFile(p, bytes);
    return FolderItem::FromPath(p)->OpenAsBinaryFile(true);
}
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) {
        s += static_cast<char>(c);
    }
    return s;
}
} // namespace

TEST(BinaryStringCodec, WrittenForms) {
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", Bytes({0, 0, 0, 0})},
        {"mjpa", Bytes({0, 0, 0, 4, 'm', 'j', 'p', 'a', 0})},
        // Counted in bytes: "é" takes two.
        {"\xC3\xA9", Bytes({0, 0, 0, 2, 0xC3, 0xA9, 0})},
    };
    for (const auto& c : cases) {
        auto s = StreamWith("");
        BinaryStreamModule::WriteString(*s, c.text);
        s->SetPosition(0);
        EXPECT_EQ(s->Read(100), c.bytes);
        s->SetPosition(0);
        EXPECT_EQ(BinaryStreamModule::ReadString(*s), c.text);
        EXPECT_EQ(s->Position(), static_cast<std::int64_t>(c.bytes.size()));
    }
}

TEST(BinaryStringCodec, EncodingFlagConsumesThreeNumbers) {
    auto s = StreamWith(Bytes({0, 0, 0, 3, 'a', 'b', 'c', 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x7E}));
    auto t = BinaryStreamModule::ReadEncodedString(*s);
    EXPECT_EQ(t.text, "abc");
    EXPECT_TRUE(t.hasEncoding);
    EXPECT_EQ(t.base, 0x100);
    EXPECT_EQ(t.format, 2);
    EXPECT_EQ(s->ReadUInt8(), 0x7E); // the next read starts after the three numbers
}

TEST(BinaryStringCodec, DamagedCountsReadNothing) {
    // A negative count reads as empty after its four bytes.
    auto neg = StreamWith(Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0x55}));
    EXPECT_EQ(BinaryStreamModule::ReadString(*neg), "");
    EXPECT_EQ(neg->ReadUInt8(), 0x55);
    // A count larger than the file allocates nothing and ends at the end of the file.
    auto huge = StreamWith(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 'x'}));
    EXPECT_EQ(BinaryStreamModule::ReadString(*huge), "");
    EXPECT_EQ(huge->Remaining(), 0);
}

TEST(BinaryStringCodec, ShortAndBareLongStrings) {
    auto s = StreamWith("");
    s->WritePString(std::string(300, 'a')); // one count byte: at most 255
    s->WriteInt32(3);
    s->Write("xyz");
    s->SetPosition(0);
    EXPECT_EQ(s->ReadPString(), std::string(255, 'a'));
    EXPECT_EQ(s->Read(s->ReadInt32()), "xyz");
    // Reading past the end gives zeros and never throws.
    EXPECT_EQ(s->ReadInt32(), 0);
    EXPECT_TRUE(s->EndOfFile());
}
