#pragma once
// What the host's processor offers the vector paths, asked once at start.
// Each path that uses one keeps a plain path beside it, its reference and
// what runs where the feature is missing (and in the browser).
#if defined(__x86_64__)
namespace pc98 {

inline const bool cpu_has_sse41 = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.1"));
inline const bool cpu_has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
// Carry-less multiplication of 64-bit halves (PCLMULQDQ, with SSE4.1).
inline const bool cpu_has_pclmul = cpu_has_sse41 && (__builtin_cpu_init(), __builtin_cpu_supports("pclmul"));
inline const bool cpu_has_avx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f"));
// The same on 256-bit (with AVX2) and 512-bit (with AVX-512) registers.
inline const bool cpu_has_vpclmul256 =
    cpu_has_pclmul && cpu_has_avx2 && (__builtin_cpu_init(), __builtin_cpu_supports("vpclmulqdq"));
inline const bool cpu_has_vpclmul512 =
    cpu_has_pclmul && cpu_has_avx512 && (__builtin_cpu_init(), __builtin_cpu_supports("vpclmulqdq"));

}  // namespace pc98
#endif
