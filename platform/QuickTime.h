#pragma once
// Movies: editable movies, tracks, compressors, and the direct movie and track calls.

#include "movie/DirectCalls.h"
#include "platform/framework/MovieExtensionsMBS.h"
#include "platform/framework/QTMovieExporterMBS.h"
#include "platform/framework/QTPictureMovieTrackMBS.h"
#include "platform/framework/QTTrackMBS.h"
#include "platform/framework/QuickTime.h"
