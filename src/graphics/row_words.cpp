#include "graphics/row_words.h"

#include <bit>
#include <cstring>

#include "machine/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "a row's byte i is bits 8i of its word");

namespace {

constexpr int ROW_BYTES = 4;
constexpr int ROWS_A_STEP = 4;  // a 256-bit vector holds four words

// The row as one number, its first byte most significant, at the top of a
// word; shifted; and back to bytes in memory order.
uint64_t row_word(const uint8_t* src, int c) {
    uint32_t w;
    std::memcpy(&w, src, ROW_BYTES);
    return __builtin_bswap64(__builtin_bswap64(uint64_t(w)) >> c);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void row_words4_wide(uint64_t* out, const uint8_t* src, int rows, int c) {
    // Each 16-byte half holds two rows' words, big-endian: row j's bytes
    // 3..0 in bytes 4..7 of its word, 0 below; then back to memory order.
    const __m256i to_number = _mm256_setr_epi8(-1, -1, -1, -1, 3, 2, 1, 0, -1, -1, -1, -1, 7, 6, 5, 4,  //
                                               -1, -1, -1, -1, 11, 10, 9, 8, -1, -1, -1, -1, 15, 14, 13, 12);
    const __m256i to_bytes = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                              7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m128i shift = _mm_cvtsi32_si128(c);
    int r = 0;
    for (; r + ROWS_A_STEP <= rows; r += ROWS_A_STEP) {
        const __m256i four =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r * ROW_BYTES)));
        const __m256i shifted = _mm256_srl_epi64(_mm256_shuffle_epi8(four, to_number), shift);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r), _mm256_shuffle_epi8(shifted, to_bytes));
    }
    for (; r < rows; ++r) out[r] = row_word(src + r * ROW_BYTES, c);
}

#endif

}  // namespace

void row_words4_narrow(uint64_t* out, const uint8_t* src, int rows, int c) {
    for (int r = 0; r < rows; ++r) out[r] = row_word(src + r * ROW_BYTES, c);
}

void row_words4(uint64_t* out, const uint8_t* src, int rows, int c) {
#if defined(__x86_64__)
    if (pc98::cpu_has_avx2) {
        row_words4_wide(out, src, rows, c);
        return;
    }
#endif
    row_words4_narrow(out, src, rows, c);
}
