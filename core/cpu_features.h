// What the processor offers beyond the build's baseline, asked once at the first question (not
// by the loader, as target_clones would: a resolver the loader runs comes before the program
// starts, before a sanitizer's run-time is ready).
#pragma once

// Kernels built also for AVX2 and chosen at run time, where the compiler can build them so.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__)
#define RASTOVEC_AVX2_KERNELS 1
#else
#define RASTOVEC_AVX2_KERNELS 0
#endif

namespace rastovec::core {

#if RASTOVEC_AVX2_KERNELS
// Whether the processor runs AVX2 code.
inline bool CpuHasAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif

}  // namespace rastovec::core
