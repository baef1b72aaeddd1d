// The input is a WAV file an emoticon plays: decoded as it plays, from memory and from a file.
#include "platform/media/engine/sound_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small output keeps each run short.
const CSoundFormat TARGET{8000, 1, ESampleType::INT16};
// The stream's memory does not grow with a sound's length, so a sound is followed only this far
// (a few bytes at a rate of 1 Hz last for hours).
constexpr std::size_t LIMIT_FOLLOWED_BYTES = 60 * 8000 * 2;

// A file in memory the stream reads through its path, as it reads an emoticon's sound.
int InputFile() {
    static const int file = ::memfd_create("wav_fuzz", MFD_CLOEXEC);
    return file;
}

struct CFollowed {
    bool opened = false;
    bool complete = false;
    std::uint64_t digest = 1469598103934665603ULL;
};

// Pulls the sound in blocks of changing size, as the output pulls, checking every block.
CFollowed Follow(const CSoundSource& source) {
    CFollowed out;
    CSoundStream stream;
    out.opened = stream.Open(source, TARGET);
    if (!out.opened)
        return out;
    if (stream.GetFrameBytes() != 2)
        std::abort();
    std::vector<std::uint8_t> block(4099);
    std::size_t total = 0;
    for (std::size_t round = 0;; ++round) {
        const std::size_t asked = 1 + (round * 977) % block.size();
        const std::size_t count = stream.Read(block.data(), asked);
        if (count > asked || count % 2 != 0)
            std::abort();
        if (count == 0) {
            out.complete = true;
            return out;
        }
        for (std::size_t i = 0; i < count; ++i)
            out.digest = (out.digest ^ block[i]) * 1099511628211ULL;
        total += count;
        if (total >= LIMIT_FOLLOWED_BYTES)
            return out;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input makes the libraries complain on every run; the complaints slow the search.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CFollowed fromMemory =
        Follow({{}, std::make_shared<const std::vector<std::uint8_t>>(data, data + size)});
    const int file = InputFile();
    if (file < 0 || ::ftruncate(file, 0) != 0 ||
        ::pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const CFollowed fromFile = Follow({"/proc/self/fd/" + std::to_string(file), nullptr});
    // The same bytes give the same sound whichever way they are read.
    if (fromMemory.opened != fromFile.opened || fromMemory.complete != fromFile.complete ||
        fromMemory.digest != fromFile.digest)
        std::abort();
    return 0;
}
