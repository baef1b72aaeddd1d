// The input is a WAV file an emoticon plays.
#include "platform/media/engine/sound_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input makes the libraries complain on every run; the complaints slow the search.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A small output keeps each run short, while the length cap still holds.
    const CSoundFormat target{8000, 1, ESampleType::INT16};
    const std::vector<std::uint8_t> samples = DecodeSound(data, size, target);
    if (samples.size() % 2 != 0 ||
        samples.size() > static_cast<std::size_t>(LIMIT_SOUND_SECONDS) * 8000 * 2)
        std::abort();
    // Every sound the decoder gives is one the engine takes; the reverse need not hold (a
    // single sample at a high rate comes to nothing at 8 kHz).
    if (!samples.empty() && !HoldsSound(data, size, target))
        std::abort();
    return 0;
}
