// The input is a WAV file an emoticon plays.
#include "platform/media/sound_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CWavFormat format = ParseWavFormat(data, size);
    if (!format.valid)
        return 0;
    if (format.dataOffset > size || format.dataSize > size - format.dataOffset)
        std::abort();
    // The samples are copied as the player copies them for the audio sink.
    const std::vector<std::uint8_t> samples(data + format.dataOffset,
                                            data + format.dataOffset + format.dataSize);
    return 0;
}
