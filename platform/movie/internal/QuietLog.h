#pragma once

#include <cstdarg>

namespace tillowen::movie {

// While one lives, FFmpeg's messages from this thread are dropped: around a question the program
// asks the library and answers itself (whether a muxer takes a codec as it is), whose "no" is no
// failure to report. Other threads' messages go out as usual. Scopes may nest.
class QuietLog {
public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    // FFmpeg's log callback (installed by initLibrary): the library's own output, unless this
    // thread is quiet.
    static void message(void* context, int level, const char* format, va_list arguments);
};

} // namespace tillowen::movie
