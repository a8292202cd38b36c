/*
 * Copies 16-row squares, or a whole band of 16 lines, into each graphics plane, whose lines are
 * kLine bytes apart. A source's planes lie plane_stride bytes apart. copy_square_rows and
 * copy_line_band choose at run time between an AVX2 path and a plain memcpy path, and both paths
 * write the same bytes, so a change to one needs the same change in the other.
 */
#include "square_rows.h"

#include <cstring>
#include <utility>

#include "cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc98 {

namespace {

constexpr uint32_t kRows = GraphicsVram::kSquareRows, kBytes = GraphicsVram::kSquareBytes;
constexpr uint32_t kLine = GraphicsVram::kLineBytes, kPlanes = GraphicsVram::kPlanes;
// Eight rows of 2 bytes fill one 128-bit half of an AVX2 register.
constexpr uint32_t kHalfRows = kRows / 2;

// One square's plane.
void copy_square(uint8_t* d, const uint8_t* s) {
#pragma GCC unroll 16
    for (uint32_t r = 0; r < kRows; ++r) std::memcpy(d + r * kLine, s + r * kBytes, kBytes);
}

#if defined(__x86_64__)
// Four rows of two squares, each row's 4 bytes a lane of `rows`, to d on.
[[gnu::target("avx2"), gnu::always_inline]] inline void store_pairs(uint8_t* d, __m128i rows) {
    const int r0 = _mm_cvtsi128_si32(rows), r1 = _mm_extract_epi32(rows, 1), r2 = _mm_extract_epi32(rows, 2),
              r3 = _mm_extract_epi32(rows, 3);
    // memcpy is used because d may have any alignment.
    std::memcpy(d, &r0, 4);
    std::memcpy(d + kLine, &r1, 4);
    std::memcpy(d + 2 * kLine, &r2, 4);
    std::memcpy(d + 3 * kLine, &r3, 4);
}

// Eight rows of one square, each row's 2 bytes a word of `rows`, to d on.
template <int... K>
[[gnu::target("avx2"), gnu::always_inline]] inline void store_words(uint8_t* d, __m128i rows,
                                                                    std::integer_sequence<int, K...>) {
    // The extract instruction needs its index at compile time, hence the integer sequence in place
    // of a loop.
    const uint16_t w[] = {uint16_t(_mm_extract_epi16(rows, K))...};
    (std::memcpy(d + K * kLine, &w[K], kBytes), ...);
}

// A square's plane, all 16 rows: rows 0..7 in the low half, 8..15 in the high.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load_plane(const uint8_t* s) {
    // This reads 32 bytes in one go, so a square's plane must be packed with no gap between rows.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
}

// Squares j and j + 1.
[[gnu::target("avx2"), gnu::always_inline]] inline void copy_pair(const SquareRowPlanes& d,
                                                                  const uint8_t* const* squares, uint32_t j,
                                                                  uint32_t plane_stride) {
    const uint8_t* a = squares[j];
    const uint8_t* b = squares[j + 1];
    for (uint32_t p = 0; p < kPlanes; ++p, a += plane_stride, b += plane_stride) {
        // Both squares interleaved row by row, each half on its own: rows
        // 0..3 and 8..11 in `low`, 4..7 and 12..15 in `high`.
        const __m256i ra = load_plane(a), rb = load_plane(b);
        const __m256i low = _mm256_unpacklo_epi16(ra, rb), high = _mm256_unpackhi_epi16(ra, rb);
        uint8_t* const at = d[p] + j * kBytes;
        // Each 4-byte lane now holds one row of square j followed by the same row of j + 1. As the
        // unpack works on each 128-bit half separately, the four groups start at rows 0, 4, 8 and
        // 12, and the stores take low, high, low, high in that order.
        store_pairs(at, _mm256_castsi256_si128(low));
        store_pairs(at + kHalfRows / 2 * kLine, _mm256_castsi256_si128(high));
        store_pairs(at + kHalfRows * kLine, _mm256_extracti128_si256(low, 1));
        store_pairs(at + 3 * kHalfRows / 2 * kLine, _mm256_extracti128_si256(high, 1));
    }
}

[[gnu::target("avx2")]] void copy_square_rows_wide(const SquareRowPlanes& d, const uint8_t* const* squares,
                                                   uint32_t count, uint32_t plane_stride) {
    uint32_t j = 0;
    // With 5 squares this copies 0-1 and 2-3 and leaves j at 4 for the code below. With an even
    // count, or none, j equals count and nothing is left.
    for (; j + 1 < count; j += 2) copy_pair(d, squares, j, plane_stride);
    if (j == count) return;
    const uint8_t* a = squares[j];
    for (uint32_t p = 0; p < kPlanes; ++p, a += plane_stride) {
        const __m256i rows = load_plane(a);
        uint8_t* const at = d[p] + j * kBytes;
        store_words(at, _mm256_castsi256_si128(rows), std::make_integer_sequence<int, int(kHalfRows)>{});
        store_words(at + kHalfRows * kLine, _mm256_extracti128_si256(rows, 1),
                    std::make_integer_sequence<int, int(kHalfRows)>{});
    }
}

constexpr uint32_t kBandBytes = kRows * kLine;
constexpr uint32_t kMoveBytes = 32;
// The copy loop has no tail for leftover bytes, so the band must be a whole number of moves.
static_assert(kBandBytes % kMoveBytes == 0);

[[gnu::target("avx2")]] void copy_line_band_wide(const SquareRowPlanes& d, const uint8_t* src, uint32_t plane_stride) {
    for (uint32_t p = 0; p < kPlanes; ++p, src += plane_stride) {
        uint8_t* const out = d[p];
#pragma GCC unroll 40
        for (uint32_t at = 0; at < kBandBytes; at += kMoveBytes)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at)));
    }
}

#endif

}  // namespace

void copy_square_rows_narrow(const SquareRowPlanes& d, const uint8_t* const* squares, uint32_t count,
                             uint32_t plane_stride) {
    for (uint32_t j = 0; j < count; ++j)
        for (uint32_t p = 0; p < kPlanes; ++p) copy_square(d[p] + j * kBytes, squares[j] + p * plane_stride);
}

void copy_square_rows(const SquareRowPlanes& d, const uint8_t* const* squares, uint32_t count, uint32_t plane_stride) {
#if defined(__x86_64__)
    // The wide functions are compiled for AVX2 and would fault on a processor without it, so this
    // test has to guard every call to them.
    if (cpu_has_avx2) {
        copy_square_rows_wide(d, squares, count, plane_stride);
        return;
    }
#endif
    copy_square_rows_narrow(d, squares, count, plane_stride);
}

void copy_line_band_narrow(const SquareRowPlanes& d, const uint8_t* src, uint32_t plane_stride) {
    // A band's source has the same line layout as the plane, so each plane is a single run of
    // bytes.
    for (uint32_t p = 0; p < kPlanes; ++p) std::memcpy(d[p], src + p * plane_stride, kRows * kLine);
}

void copy_line_band(const SquareRowPlanes& d, const uint8_t* src, uint32_t plane_stride) {
#if defined(__x86_64__)
    if (cpu_has_avx2) {
        copy_line_band_wide(d, src, plane_stride);
        return;
    }
#endif
    copy_line_band_narrow(d, src, plane_stride);
}

}  // namespace pc98
