#include "masked_rows.h"

#include <cstddef>
#include <cstring>

#include "cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc98 {

namespace {

constexpr uint32_t kPlanes = GraphicsVram::kPlanes, kWordBytes = GraphicsVram::kWordBytes;

uint64_t load_word(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store_word(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

#if defined(__x86_64__)
constexpr uint32_t kLanes = 4;  // rows a vector holds

// The four 8-byte lanes of v to p, p + pitch1, p + pitch2, p + pitch3.
[[gnu::target("avx2"), gnu::always_inline]] inline void store_lanes(uint8_t* p, size_t pitch1, size_t pitch2,
                                                                    size_t pitch3, __m256i v) {
    const __m128i low = _mm256_castsi256_si128(v), high = _mm256_extracti128_si256(v, 1);
    // The high lanes go out with the store of a vector's upper double,
    // which moves the 8 bytes as they are.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), low);
    // cppcheck-suppress invalidPointerCast ; bytes stored as they are, never read as a double
    _mm_storeh_pd(reinterpret_cast<double*>(p + pitch1), _mm_castsi128_pd(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + pitch2), high);
    // cppcheck-suppress invalidPointerCast ; bytes stored as they are, never read as a double
    _mm_storeh_pd(reinterpret_cast<double*>(p + pitch3), _mm_castsi128_pd(high));
}

// The 8 bytes at p, p + pitch1, p + pitch2, p + pitch3 as the four lanes
// of a vector: plain loads, which take the bytes of stores still on their
// way to memory (a gather would wait for them).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load_lanes(const uint8_t* p, size_t pitch1, size_t pitch2,
                                                                      size_t pitch3) {
    long long w[4];
    std::memcpy(&w[0], p, kWordBytes);
    std::memcpy(&w[1], p + pitch1, kWordBytes);
    std::memcpy(&w[2], p + pitch2, kWordBytes);
    std::memcpy(&w[3], p + pitch3, kWordBytes);
    const __m128i low = _mm_insert_epi64(_mm_cvtsi64_si128(w[0]), w[1], 1);
    const __m128i high = _mm_insert_epi64(_mm_cvtsi64_si128(w[2]), w[3], 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load(const uint64_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Four rows of every plane a step: the four planes' rows read, then
// masked, then written back, so no plane's load comes straight after a
// store at the same place in another plane (the planes lie a multiple of 4
// KB apart, and such a load would wait on that store).
[[gnu::target("avx2")]] void mask_word_rows_wide(const MaskedRowPlanes& d, const uint64_t* words, uint32_t word_stride,
                                                 uint32_t rows, uint32_t pitch) {
    const size_t pitch1 = pitch, pitch2 = 2 * size_t(pitch), pitch3 = 3 * size_t(pitch), pitch4 = 4 * size_t(pitch);
    uint8_t *r0 = d[0], *r1 = d[1], *r2 = d[2], *r3 = d[3];
    // Row r takes keep[r] for the mask, keep[(p + 1) * take + r] for plane p.
    const uint64_t* keep = words;
    const ptrdiff_t take = ptrdiff_t(word_stride);
    const uint32_t fours = rows / kLanes;
    for (uint32_t n = fours; n != 0; --n) {
        const __m256i k = load(keep);
        const __m256i v0 = load_lanes(r0, pitch1, pitch2, pitch3), v1 = load_lanes(r1, pitch1, pitch2, pitch3),
                      v2 = load_lanes(r2, pitch1, pitch2, pitch3), v3 = load_lanes(r3, pitch1, pitch2, pitch3);
        store_lanes(r0, pitch1, pitch2, pitch3, _mm256_or_si256(_mm256_and_si256(v0, k), load(keep + take)));
        store_lanes(r1, pitch1, pitch2, pitch3, _mm256_or_si256(_mm256_and_si256(v1, k), load(keep + 2 * take)));
        store_lanes(r2, pitch1, pitch2, pitch3, _mm256_or_si256(_mm256_and_si256(v2, k), load(keep + 3 * take)));
        store_lanes(r3, pitch1, pitch2, pitch3, _mm256_or_si256(_mm256_and_si256(v3, k), load(keep + 4 * take)));
        r0 += pitch4, r1 += pitch4, r2 += pitch4, r3 += pitch4, keep += kLanes;
    }
    // The last rows, fewer than a vector holds, one at a time.
    mask_word_rows_narrow({r0, r1, r2, r3}, keep, word_stride, rows - fours * kLanes, pitch);
}
#endif

}  // namespace

void mask_word_rows_narrow(const MaskedRowPlanes& d, const uint64_t* words, uint32_t word_stride, uint32_t rows,
                           uint32_t pitch) {
    for (uint32_t p = 0; p < kPlanes; ++p) {
        uint8_t* row = d[p];
        const uint64_t* bits = words + (p + 1) * word_stride;
        for (uint32_t r = 0; r < rows; ++r, row += pitch) store_word(row, (load_word(row) & words[r]) | bits[r]);
    }
}

void mask_word_rows(const MaskedRowPlanes& d, const uint64_t* words, uint32_t word_stride, uint32_t rows,
                    uint32_t pitch) {
#if defined(__x86_64__)
    if (cpu_has_avx2 && pitch >= kWordBytes) {
        mask_word_rows_wide(d, words, word_stride, rows, pitch);
        return;
    }
#endif
    mask_word_rows_narrow(d, words, word_stride, rows, pitch);
}

}  // namespace pc98
