#pragma once
// The standard output of a shell command, for tests that check files with ffprobe and ffmpeg.

#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) {
        out.append(buf, n);
    }
    return out;
}

} // namespace testsupport
