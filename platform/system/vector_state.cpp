#include "platform/system/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ZeroUpperHalves() {
    _mm256_zeroupper();
}

} // namespace

void ClearVectorUpperHalves() {
    // The instruction does not exist on CPUs without AVX.
    static const bool haveAvx = __builtin_cpu_supports("avx");
    if (haveAvx)
        ZeroUpperHalves();
}

#else

void ClearVectorUpperHalves() {}

#endif
