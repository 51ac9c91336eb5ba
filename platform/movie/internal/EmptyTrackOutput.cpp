#include "EmptyTrackOutput.h"

namespace tillowen::movie {

EmptyTrackOutput::EmptyTrackOutput(const AVCodecParameters* parameters, AVRational timeBase)
    : params_(avcodec_parameters_alloc()), timeBase_(timeBase) {
    avcodec_parameters_copy(params_.get(), parameters);
}

} // namespace tillowen::movie
