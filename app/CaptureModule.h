#pragma once
// The sound grabber's settings, kept as opaque text.

#include <string>

namespace CaptureModule {

inline std::string CaptureSettings;

inline std::string GetCapSettings() {
    return CaptureSettings;
}
inline void SetCapSettings(const std::string& text) {
    CaptureSettings = text;
}

} // namespace CaptureModule
