#pragma once

// The sound decoder's own: where its byte readers move when the demuxer seeks.

#include <cstdint>
#include <cstdio>

// The position a seek of `offset` from SEEK_SET, SEEK_CUR (from `position`) or SEEK_END lands on
// in `size` bytes, or -1 where it would leave them or `whence` is none of the three. Offsets come
// from chunk lengths in the file, so any value may arrive; every position inside the bytes is
// taken, and so is the one just past their end, where a chunk that ends the file leaves the
// demuxer.
inline std::int64_t ChooseSeekPosition(std::int64_t offset, int whence, std::int64_t position,
                                       std::int64_t size) {
    std::int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = position;
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    if (offset < -base || offset > size - base)
        return -1;
    return base + offset;
}
