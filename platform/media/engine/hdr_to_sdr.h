#pragma once

// Turns HDR video (HLG or PQ over BT.2020 primaries) into the room's SDR BT.709 picture, at the
// size shown: what lies at or below SDR reference white (203 cd/m2, HLG's 75 % signal) shows
// within a few levels of zscale's conversion to BT.709 with that white (npl=203), and highlights
// above it roll off smoothly instead of clipping: reference white shows at 251, and full white
// is reached only at the source's peak (HLG's 1000 cd/m2, PQ's 10000), each brighter colour
// keeping its hue.

#include "platform/media/module_api/media_module_api.h"

#include <cstdint>
#include <memory>

enum class CHdrTransfer { HLG, PQ };

class PLUMVANE_MEDIA_EXPORT CHdrToSdr {
public:
    // Builds the conversion's tables once (about 300 KB, a few milliseconds: on the engine's
    // thread, not the UI's); the engine builds one for each transfer on the first frame that
    // needs it and every player shares it for the rest of the run.
    explicit CHdrToSdr(CHdrTransfer transfer);
    ~CHdrToSdr();
    CHdrToSdr(const CHdrToSdr&) = delete;
    CHdrToSdr& operator=(const CHdrToSdr&) = delete;

    // Converts height rows of width pixels of 16-bit R, G, B (the non-linear BT.2020 signal at
    // full range 0..65535, in native byte order, as libswscale writes AV_PIX_FMT_RGB48) into
    // 32-bit 0x00RRGGBB BT.709 SDR pixels. Strides count elements: uint16 values for the input
    // (at least 3 * width), pixels for the output. Only reads the tables, so several threads may
    // convert with one converter at once.
    void Convert(const std::uint16_t* rgb48, int rgbStride, std::uint32_t* out, int outStride,
                 int width, int height) const;

private:
    struct CTables;
    std::unique_ptr<CTables> m_tables;
};
