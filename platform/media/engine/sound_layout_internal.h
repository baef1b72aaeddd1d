#pragma once

// The sound engine's own: which channels a sound format's samples carry, in their order, as the
// decoder writes them and the output names them to the server.

#include "platform/media/engine/sound_decoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <bit>

// The layout of the format's channel mask where it names as many channels as the format has,
// else the usual layout for that many. `layout` is set either way; uninit it after.
inline void ChooseChannelLayout(const CSoundFormat& format, AVChannelLayout& layout) {
    if (format.channelMask != 0 && std::popcount(format.channelMask) == format.channels &&
        av_channel_layout_from_mask(&layout, format.channelMask) == 0)
        return;
    av_channel_layout_default(&layout, format.channels);
}
