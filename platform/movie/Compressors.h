#pragma once

#include "FourCC.h"

#include <string>
#include <vector>

namespace tillowen::movie {

struct CompressorInfo {
    FourCC code;
    std::string name;
};

// The video compressors that the linked FFmpeg can encode, under their QuickTime codes, always in
// the same order with 'mjpa' first; compressors whose encoder is missing are left out.
class Compressors {
public:
    static std::vector<CompressorInfo> available();
    static bool isAvailable(FourCC code);
    // The display name, or the code's text when unknown.
    static std::string name(FourCC code);
};

} // namespace tillowen::movie
