#include "graphics/square_band.h"

#include <cstddef>
#include <cstring>

#include "machine/cpu_features.h"

// The 32-byte vectors are handled only in code inlined into the function
// made for AVX2, where they pass in registers: the warning about passing
// them without AVX does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

constexpr int SQUARE_BYTES = 2;
constexpr int SQUARE_ROWS = 16;
constexpr int SQUARE_PLANE_BYTES = SQUARE_BYTES * SQUARE_ROWS;
constexpr int PLANES = 4;
constexpr int HALF_ROWS = SQUARE_ROWS / 2;

// Vectors of 16 bytes hold eight rows of a square's plane (rows 0..7 or
// 8..15); of 32 bytes all sixteen, rows 0..7 in the low half and 8..15 in
// the high half, each half interleaved on its own.
using Words16 = uint16_t __attribute__((vector_size(16)));
using Pairs16 = uint32_t __attribute__((vector_size(16)));
using Quads16 = uint64_t __attribute__((vector_size(16)));
using Words32 = uint16_t __attribute__((vector_size(32)));
using Pairs32 = uint32_t __attribute__((vector_size(32)));
using Quads32 = uint64_t __attribute__((vector_size(32)));

template <int BYTES>
struct Lanes;
template <>
struct Lanes<16> {
    using Words = Words16;
    using Pairs = Pairs16;
    using Quads = Quads16;
};
template <>
struct Lanes<32> {
    using Words = Words32;
    using Pairs = Pairs32;
    using Quads = Quads32;
};

// The low (lo) or high (hi) halves of each 16-byte half of a and b interleaved.
[[gnu::always_inline]] inline Words16 lo(Words16 a, Words16 b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
[[gnu::always_inline]] inline Words16 hi(Words16 a, Words16 b) {
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline Pairs16 lo(Pairs16 a, Pairs16 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
[[gnu::always_inline]] inline Pairs16 hi(Pairs16 a, Pairs16 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
[[gnu::always_inline]] inline Quads16 lo(Quads16 a, Quads16 b) { return __builtin_shufflevector(a, b, 0, 2); }
[[gnu::always_inline]] inline Quads16 hi(Quads16 a, Quads16 b) { return __builtin_shufflevector(a, b, 1, 3); }
#if defined(__x86_64__)
[[gnu::always_inline]] inline Words32 lo(Words32 a, Words32 b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27);
}
[[gnu::always_inline]] inline Words32 hi(Words32 a, Words32 b) {
    return __builtin_shufflevector(a, b, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31);
}
[[gnu::always_inline]] inline Pairs32 lo(Pairs32 a, Pairs32 b) {
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
}
[[gnu::always_inline]] inline Pairs32 hi(Pairs32 a, Pairs32 b) {
    return __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline Quads32 lo(Quads32 a, Quads32 b) { return __builtin_shufflevector(a, b, 0, 4, 2, 6); }
[[gnu::always_inline]] inline Quads32 hi(Quads32 a, Quads32 b) { return __builtin_shufflevector(a, b, 1, 5, 3, 7); }
#endif

// Eight rows of one plane of eight squares, a[t] the words of square t,
// into the same rows of the band: out[r] holds word r of every square in
// turn, the 16 bytes of those squares on that line. An 8 x 8 transpose of
// words in three rounds of interleaving, in each 16-byte half on its own.
template <int BYTES>
[[gnu::always_inline]] inline void transpose(const typename Lanes<BYTES>::Words (&a)[BAND_GROUP],
                                             typename Lanes<BYTES>::Words (&out)[BAND_GROUP]) {
    using Words = typename Lanes<BYTES>::Words;
    using Pairs = typename Lanes<BYTES>::Pairs;
    using Quads = typename Lanes<BYTES>::Quads;
    Pairs b[BAND_GROUP];
    for (int t = 0; t < BAND_GROUP; t += 2) {
        b[t / 2] = Pairs(lo(a[t], a[t + 1]));
        b[BAND_GROUP / 2 + t / 2] = Pairs(hi(a[t], a[t + 1]));
    }
    // b[0..3]: words 0-3 of squares (0,1), (2,3), (4,5), (6,7); b[4..7]: words 4-7.
    Quads c[BAND_GROUP];
    for (int h = 0; h < 2; ++h) {
        const Pairs* q = b + 4 * h;
        c[4 * h + 0] = Quads(lo(q[0], q[1]));
        c[4 * h + 1] = Quads(hi(q[0], q[1]));
        c[4 * h + 2] = Quads(lo(q[2], q[3]));
        c[4 * h + 3] = Quads(hi(q[2], q[3]));
    }
    // c[4h + 0]: words 4h, 4h+1 of squares 0-3; c[4h + 2]: of squares 4-7;
    // c[4h + 1], c[4h + 3]: words 4h+2, 4h+3.
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 2; ++j) {
            const Quads low = c[4 * h + j], high = c[4 * h + 2 + j];
            out[4 * h + 2 * j] = Words(lo(low, high));
            out[4 * h + 2 * j + 1] = Words(hi(low, high));
        }
}

// A vector's bytes from memory through a value of its own, and a row's to
// memory from one: a copy between memory and an array stays a call under
// the address checker.
template <class V>
[[gnu::always_inline]] inline V load_vector(const uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The band with vectors of BYTES (16 or 32) bytes.
template <int BYTES>
[[gnu::always_inline]] inline void gather(uint8_t* band, const uint8_t* const* squares, int count) {
    using Words = typename Lanes<BYTES>::Words;
    constexpr int halves = 2 * 16 / BYTES;  // loads that cover a square's plane
    const int pitch = SQUARE_BYTES * count;
    for (int g = 0; g < count; g += BAND_GROUP)
        for (int k = 0; k < PLANES; ++k)
            for (int half = 0; half < halves; ++half) {
                Words a[BAND_GROUP], out[BAND_GROUP];
                const int from = k * SQUARE_PLANE_BYTES + half * HALF_ROWS * SQUARE_BYTES;
#pragma GCC unroll 8
                for (int t = 0; t < BAND_GROUP; ++t) a[t] = load_vector<Words>(squares[g + t] + from);
                transpose<BYTES>(a, out);
                uint8_t* row = band + (k * SQUARE_ROWS + half * HALF_ROWS) * pitch + g * SQUARE_BYTES;
#pragma GCC unroll 8
                for (int r = 0; r < BAND_GROUP; ++r, row += pitch) {
                    const Words w = out[r];
                    std::memcpy(row, &w, 16);
                    if constexpr (BYTES == 32)
                        std::memcpy(row + HALF_ROWS * pitch, reinterpret_cast<const uint8_t*>(&w) + 16, 16);
                }
            }
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void gather_wide(uint8_t* band, const uint8_t* const* squares, int count) {
    gather<32>(band, squares, count);
}
#endif

}  // namespace

void gather_squares_narrow(uint8_t* band, const uint8_t* const* squares, int count) {
    gather<16>(band, squares, count);
}

void gather_squares(uint8_t* band, const uint8_t* const* squares, int count) {
#if defined(__x86_64__)
    if (pc98::cpu_has_avx2) {
        gather_wide(band, squares, count);
        return;
    }
#endif
    gather_squares_narrow(band, squares, count);
}
