#pragma once
// The module string of the binary files: an Int32 byte count, then, when not empty, the bytes and
// an encoding flag byte (followed by three Int32 naming a text encoding when it is set).

#include <string>

#include "platform/Framework.h"

namespace BinaryStreamModule {

void WriteString(platform::BinaryStream& stream, const std::string& text);

// A text and the text encoding it was marked with, if any.
struct EncodedText {
    std::string text;
    bool hasEncoding = false;
    int base = 0, variant = 0, format = 0;
};

// Reads one module string. A count larger than what is left in the stream ends the read: the
// empty string comes back and the stream is left at its end.
EncodedText ReadEncodedString(platform::BinaryStream& stream);
std::string ReadString(platform::BinaryStream& stream);

} // namespace BinaryStreamModule
