/*
 * Sets FFmpeg's log level and message callback just once, however many threads call initLibrary.
 */
#include "LibraryInit.h"

#include "Ffmpeg.h"
#include "QuietLog.h"

#include <mutex>

namespace tillowen::movie {

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&QuietLog::message);
    });
}

} // namespace tillowen::movie
