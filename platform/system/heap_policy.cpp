#include "platform/system/heap_policy.h"

#include <malloc.h>

namespace {

bool ApplyOnce() {
    // glibc's own threshold would rise to the size of each mapped block freed, after which
    // every frame of that size stays in a heap: fixing it also ends that adjustment.
    static const bool applied =
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(CHeapPolicy::MAP_THRESHOLD_BYTES)) == 1;
    return applied;
}

// Before main: a program whose entry is not the platform's (a test, a benchmark) has the same
// policy from its first allocation on.
const bool g_appliedAtStart = ApplyOnce();

} // namespace

bool CHeapPolicy::Apply() {
    return g_appliedAtStart || ApplyOnce();
}

void CHeapPolicy::ReturnFreePages() {
    malloc_trim(0);
}
