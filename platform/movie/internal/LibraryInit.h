#pragma once

namespace tillowen::movie {

// Once per process: FFmpeg reports only errors (its encoders talk a lot at the info level), and
// nothing from a thread that a QuietLog keeps quiet.
void initLibrary();

} // namespace tillowen::movie
