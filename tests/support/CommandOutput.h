#pragma once
// Shell commands for tests: their standard output, for tests that check files with ffprobe and
// ffmpeg, and their exit status, for tests whose command must succeed.

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

struct CommandResult {
    // The exit code; -1 when the command could not run or ended by a signal.
    int status = -1;
    std::string output;
    bool Succeeded() const { return status == 0; }
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        return result;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) {
        result.output.append(buf, n);
    }
    const int ended = ::pclose(pipe.release()); // closed here, for its exit status
    if (ended != -1 && WIFEXITED(ended)) {
        result.status = WEXITSTATUS(ended);
    }
    return result;
}

inline std::string CommandOutput(const std::string& command) {
    return RunCommand(command).output;
}

} // namespace testsupport
