// Private to the movie library: a sample's bytes read from its media's data file into a packet.
#pragma once

#include "DataFile.h"
#include "Ffmpeg.h"
#include "Media.h"
#include "MovieError.h"

namespace tillowen::movie {

// The packet holds the sample's bytes and nothing else yet.
inline void loadSampleData(AVPacket* packet, const Media& media, const Sample& sample) {
    av_packet_unref(packet);
    if (av_new_packet(packet, sample.size) < 0) {
        throw MovieError("Out of memory for a sample");
    }
    media.data().read(sample.position, sample.size, packet->data);
}

// The same, with the sample's own times and key-frame flag, ready for its decoder.
inline void loadSamplePacket(AVPacket* packet, const Media& media, const Sample& sample) {
    loadSampleData(packet, media, sample);
    packet->pts = sample.pts();
    packet->dts = sample.dts;
    packet->duration = sample.duration;
    if (sample.sync) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
}

} // namespace tillowen::movie
