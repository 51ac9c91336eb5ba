#include "app/BinaryStreamModule.h"

namespace BinaryStreamModule {

void WriteString(platform::BinaryStream& stream, const std::string& text) {
    stream.WriteInt32(static_cast<std::int32_t>(text.size()));
    if (!text.empty()) {
        stream.Write(text);
        stream.WriteBoolean(false);
    }
}

EncodedText ReadEncodedString(platform::BinaryStream& stream) {
    EncodedText out;
    std::int32_t n = stream.ReadInt32();
    if (n <= 0) {
        return out;
    }
    if (n > stream.Remaining()) {
        // A damaged count: nothing after it can be trusted.
        stream.SetPosition(stream.Length());
        return out;
    }
    out.text = stream.Read(n);
    if (stream.ReadBoolean()) {
        out.base = stream.ReadInt32();
        out.variant = stream.ReadInt32();
        out.format = stream.ReadInt32();
        // The bytes stay as they are; the text is known to be in that encoding.
        out.hasEncoding = true;
    }
    return out;
}

std::string ReadString(platform::BinaryStream& stream) {
    return ReadEncodedString(stream).text;
}

} // namespace BinaryStreamModule
