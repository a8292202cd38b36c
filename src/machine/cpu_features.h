#pragma once
// What the host's processor offers the vector paths, asked once at start.
// Each path that uses one keeps a plain path beside it, its reference and
// what runs where the feature is missing (and in the browser).
#if defined(__x86_64__) || defined(__i386__)
// The C library's header names C's _Bool, which clang's C++ does not know
// (GCC takes it as an extension): under clang the processor is asked.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#endif

namespace pc98 {

// cpu_has_NAME: whether the feature can be used. Where the C library tells,
// its loader's answers are read: it asked the processor (and the system,
// for the wide registers' state) before the program began. Asking again
// costs a dozen questions at every start, each some microseconds in a
// virtual machine. cpu_asked_NAME() asks the processor itself.
#if defined(CPU_FEATURE_ACTIVE)
#define PC98_CPU_FEATURE(name, library_name, compiler_name)                                                \
    inline bool cpu_asked_##name() { return __builtin_cpu_init(), __builtin_cpu_supports(compiler_name); } \
    inline const bool cpu_has_##name = CPU_FEATURE_ACTIVE(library_name);
#else
#define PC98_CPU_FEATURE(name, library_name, compiler_name)                                                \
    inline bool cpu_asked_##name() { return __builtin_cpu_init(), __builtin_cpu_supports(compiler_name); } \
    inline const bool cpu_has_##name = cpu_asked_##name();
#endif

PC98_CPU_FEATURE(sse2, SSE2, "sse2")
PC98_CPU_FEATURE(sse41, SSE4_1, "sse4.1")
PC98_CPU_FEATURE(avx2, AVX2, "avx2")
PC98_CPU_FEATURE(avx512f, AVX512F, "avx512f")
PC98_CPU_FEATURE(pclmul, PCLMULQDQ, "pclmul")
PC98_CPU_FEATURE(vpclmulqdq, VPCLMULQDQ, "vpclmulqdq")

#undef PC98_CPU_FEATURE

// Carry-less multiplication of 64-bit halves on 128-bit registers (with
// SSE4.1), and the same on 256-bit (with AVX2) and 512-bit (with AVX-512)
// registers.
inline const bool cpu_has_clmul128 = cpu_has_pclmul && cpu_has_sse41;
inline const bool cpu_has_vpclmul256 = cpu_has_clmul128 && cpu_has_avx2 && cpu_has_vpclmulqdq;
inline const bool cpu_has_vpclmul512 = cpu_has_clmul128 && cpu_has_avx512f && cpu_has_vpclmulqdq;

}  // namespace pc98
#endif
