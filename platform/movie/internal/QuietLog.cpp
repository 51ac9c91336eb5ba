/*
 * Counts live QuietLog scopes per thread and passes FFmpeg's messages to its default logger only
 * while this thread's count is zero.
 */
#include "QuietLog.h"

#include "Ffmpeg.h"

namespace tillowen::movie {

namespace {
// A counter rather than a flag lets scopes nest.
thread_local int quietDepth = 0;
} // namespace

QuietLog::QuietLog() {
    ++quietDepth;
}

QuietLog::~QuietLog() {
    --quietDepth;
}

void QuietLog::message(void* context, int level, const char* format, va_list arguments) {
    if (quietDepth == 0) {
        av_log_default_callback(context, level, format, arguments);
    }
}

} // namespace tillowen::movie
