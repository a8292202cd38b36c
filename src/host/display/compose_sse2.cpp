#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstring>

#include "host/display/compose_kernels.h"

namespace compose_kernels {

namespace {
// Bytes 0-7 take pixel bit 7-0 of the first byte, bytes 8-15 of the second.
const __m128i kBits = _mm_setr_epi8(char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1);

// Sixteen pixels' bit of one plane as bytes of `weight` (set) or 0.
inline __m128i plane_bits(const uint8_t* plane, int x, __m128i weight) {
    uint16_t two;
    std::memcpy(&two, plane + x, sizeof two);
    __m128i v = _mm_cvtsi32_si128(two);
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(v, kBits), kBits), weight);
}
}  // namespace

// The colour numbers of sixteen pixels at a time in vector registers, the
// text dots merged in as numbers 16-23, then one table of 24 colours.
void line_sse2(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out) {
    alignas(16) uint32_t table[24];
    std::memcpy(table, c.rgb, sizeof c.rgb);
    std::memcpy(table + 16, c.text_rgb, sizeof c.text_rgb);
    const __m128i zero = _mm_setzero_si128();
    const __m128i eight = _mm_set1_epi8(8);
    for (int x = 0; x < kLineBytes; x += 2, out += 16) {
        __m128i idx = _mm_or_si128(
            _mm_or_si128(plane_bits(planes[0], x, _mm_set1_epi8(1)), plane_bits(planes[1], x, _mm_set1_epi8(2))),
            _mm_or_si128(plane_bits(planes[2], x, _mm_set1_epi8(4)), plane_bits(planes[3], x, _mm_set1_epi8(8))));
        if (text) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8 * x));
            const __m128i set = _mm_cmpgt_epi8(t, zero);
            idx = _mm_or_si128(_mm_andnot_si128(set, idx), _mm_and_si128(set, _mm_add_epi8(t, eight)));
        }
        alignas(16) uint8_t n[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(n), idx);
        for (int i = 0; i < 16; i += 4) {
            const __m128i px =
                _mm_setr_epi32(int(table[n[i]]), int(table[n[i + 1]]), int(table[n[i + 2]]), int(table[n[i + 3]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), px);
        }
    }
}

}  // namespace compose_kernels
#endif
