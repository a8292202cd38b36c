/*
 * Copies the table entries picked by a list of numbers and tells whether none was null, through an
 * AVX2 gather loop or a plain loop chosen on each call from the CPU flag. Both give the same
 * answer, and the same found when it is true. After a null they differ: the plain loop stops
 * there, while the wide one still fills all of found.
 */
#include "graphics/square_lookup.h"

#include "machine/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int LANES = 4;  // table entries a gather fetches

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool look_up_wide(const uint8_t** found, const uint8_t* const* table, const int* numbers,
                                          int count) {
    static_assert(sizeof(const uint8_t*) == sizeof(long long), "a table entry is a 64-bit lane");
    const auto* entries = reinterpret_cast<const long long*>(table);
    __m256i nulls = _mm256_setzero_si256();
    int i = 0;
    for (; i + LANES <= count; i += LANES) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(numbers + i));
        const __m256i squares = _mm256_i32gather_epi64(entries, at, sizeof(long long));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(found + i), squares);
        // A null entry turns its lane to all ones and the OR keeps it, so one test after the loop
        // serves every group.
        nulls = _mm256_or_si256(nulls, _mm256_cmpeq_epi64(squares, _mm256_setzero_si256()));
    }
    bool all = _mm256_testz_si256(nulls, nulls) != 0;
    // The last count % 4 entries: with count = 10 the gathers take 0..7 and this loop 8 and 9.
    for (; i < count; ++i) {
        found[i] = table[numbers[i]];
        all = all && found[i] != nullptr;
    }
    return all;
}
#endif

}  // namespace

bool look_up_squares_narrow(const uint8_t** found, const uint8_t* const* table, const int* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        found[i] = table[numbers[i]];
        if (!found[i]) return false;
    }
    return true;
}

bool look_up_squares(const uint8_t** found, const uint8_t* const* table, const int* numbers, int count) {
#if defined(__x86_64__)
    if (pc98::cpu_has_avx2) return look_up_wide(found, table, numbers, count);
#endif
    return look_up_squares_narrow(found, table, numbers, count);
}
