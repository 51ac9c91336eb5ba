#pragma once

namespace tillowen::movie {

// Once per process: FFmpeg reports only errors (its encoders talk a lot at the info level).
void initLibrary();

} // namespace tillowen::movie
