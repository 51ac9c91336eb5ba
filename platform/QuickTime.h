#pragma once
// Movies: editable movies, tracks, compressors, and the direct movie and track calls.

#include "movie/DirectCalls.h"
#include "platform/framework/QuickTime.h"
