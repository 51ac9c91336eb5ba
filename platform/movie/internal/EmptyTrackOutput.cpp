/*
 * Copies the parameters, so the track owns its description apart from the caller's.
 */
#include "EmptyTrackOutput.h"

namespace tillowen::movie {

EmptyTrackOutput::EmptyTrackOutput(const AVCodecParameters* parameters, AVRational timeBase)
    : params_(ff::makeParameters(parameters)), timeBase_(timeBase) {}

} // namespace tillowen::movie
