// The input is a WAV file an emoticon plays.
#include "platform/sound_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CWavFormat format = ParseWavFormat(data, size);
    if (!format.valid)
        return 0;
    if (format.dataOffset > size || format.dataSize > size - format.dataOffset)
        std::abort();
    // Every sample the player would hand to the audio sink, read as it would read them.
    static volatile unsigned sink = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < format.dataSize; ++i)
        sum += data[format.dataOffset + i];
    sink = sum;
    return 0;
}
