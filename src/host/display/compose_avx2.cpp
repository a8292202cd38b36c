/*
 * Composes one display line, thirty-two pixels per pass, from four bit planes and an optional line
 * of text dots. Each pass merges the planes' bits into colour numbers, looks these up in three
 * channel tables, lays the set text dots over them and weaves the channels into 32-bit pixels. No
 * state is kept between calls. The target attribute allows AVX2 instructions in these functions
 * alone, so the caller must first know that the processor has them.
 */
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>

#include "host/display/compose_kernels.h"

namespace compose_kernels {

namespace {
#define ZOLTRAX_AVX2 __attribute__((target("avx2")))

// Thirty-two pixels' bit of one plane as bytes of `weight` (set) or 0; the
// four plane bytes of the group are spread to eight bytes each.
ZOLTRAX_AVX2 inline __m256i plane_bits(const uint8_t* plane, int x, __m256i spread, __m256i bits, __m256i weight) {
    uint32_t four;
    std::memcpy(&four, plane + x, sizeof four);
    // The byte shuffle looks up within each 128-bit half, so the four bytes are repeated in both
    // halves for the upper one to find bytes 2 and 3.
    const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(int(four)), spread);
    // Comparing with the bit itself turns any set bit, 0x80 or 1 alike, into 0xFF, which the
    // weight then trims. Plane byte 0xA0 gives the weight in pixels 0 and 2.
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(v, bits), bits), weight);
}

ZOLTRAX_AVX2 inline __m256i table16(const uint8_t* t) {
    // An aligned load: the tables are 16 bytes each in a 32-byte aligned struct, so every one
    // starts on a 16-byte boundary.
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}
}  // namespace

// Thirty-two pixels a time: colour numbers as bytes, each colour channel
// looked up with a byte shuffle, text dots blended in by channel, then the
// channels interleaved into pixels.
ZOLTRAX_AVX2 void line_avx2(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    const __m256i bits =
        _mm256_setr_epi8(char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80),
                         0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1);
    const __m256i w0 = _mm256_set1_epi8(1), w1 = _mm256_set1_epi8(2), w2 = _mm256_set1_epi8(4),
                  w3 = _mm256_set1_epi8(8);
    const __m256i blue = table16(c.blue), green = table16(c.green), red = table16(c.red);
    const __m256i text_blue = table16(c.text_blue), text_green = table16(c.text_green), text_red = table16(c.text_red);
    const __m256i zero = _mm256_setzero_si256();
    // A pass takes four bytes of each plane, so the line's length must be a multiple of four; 80
    // bytes make 20 passes.
    for (int x = 0; x < kLineBytes; x += 4, out += 32) {
        const __m256i idx = _mm256_or_si256(
            _mm256_or_si256(plane_bits(planes[0], x, spread, bits, w0), plane_bits(planes[1], x, spread, bits, w1)),
            _mm256_or_si256(plane_bits(planes[2], x, spread, bits, w2), plane_bits(planes[3], x, spread, bits, w3)));
        __m256i b = _mm256_shuffle_epi8(blue, idx);
        __m256i g = _mm256_shuffle_epi8(green, idx);
        __m256i r = _mm256_shuffle_epi8(red, idx);
        if (text) {
            const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 8 * x));
            if (!_mm256_testz_si256(t, t)) {
                // Text bytes are 0 or 8 to 15, so the signed compare finds the set dots and the
                // byte itself is the table index.
                const __m256i set = _mm256_cmpgt_epi8(t, zero);
                b = _mm256_blendv_epi8(b, _mm256_shuffle_epi8(text_blue, t), set);
                g = _mm256_blendv_epi8(g, _mm256_shuffle_epi8(text_green, t), set);
                r = _mm256_blendv_epi8(r, _mm256_shuffle_epi8(text_red, t), set);
            }
        }
        // Within each 128-bit half: pixels 0-7 / 16-23 low, 8-15 / 24-31 high.
        const __m256i bg_lo = _mm256_unpacklo_epi8(b, g), bg_hi = _mm256_unpackhi_epi8(b, g);
        // Zero as the fourth channel keeps each pixel's top byte clear, giving 0x00RRGGBB.
        const __m256i r_lo = _mm256_unpacklo_epi8(r, zero), r_hi = _mm256_unpackhi_epi8(r, zero);
        const __m256i p0 = _mm256_unpacklo_epi16(bg_lo, r_lo);  // pixels 0-3 | 16-19
        const __m256i p1 = _mm256_unpackhi_epi16(bg_lo, r_lo);  // 4-7 | 20-23
        const __m256i p2 = _mm256_unpacklo_epi16(bg_hi, r_hi);  // 8-11 | 24-27
        const __m256i p3 = _mm256_unpackhi_epi16(bg_hi, r_hi);  // 12-15 | 28-31
        auto* o = reinterpret_cast<__m256i*>(out);
        // The unpacks left pixels 16 to 31 in the upper halves, so 0x20 joins two lower halves and
        // 0x31 two upper ones to restore screen order.
        _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
}

#undef ZOLTRAX_AVX2

}  // namespace compose_kernels
#endif
