#include "host/monitor/crc32_fold.h"

#include "host/monitor/crc32_portable.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "machine/cpu_features.h"
#include "machine/little_endian.h"

namespace {

constexpr uint64_t kPolynomial = 0x104C11DB7;  // x^32 + ..., bit d the coefficient of x^d
constexpr size_t kBlock = 16;
constexpr size_t kLanes = 4;

// x^e mod P as a 64-bit operand in the reflected order of the data: the
// coefficient of x^d at bit 63 - d.
constexpr uint64_t reflected_power(int e) {
    uint64_t r = 1;
    for (int i = 0; i < e; ++i) {
        r <<= 1;
        if (r & (uint64_t(1) << 32)) r ^= kPolynomial;
    }
    uint64_t out = 0;
    for (int d = 0; d < 32; ++d)
        if (r & (uint64_t(1) << d)) out |= uint64_t(1) << (63 - d);
    return out;
}

// Folding a 16-byte block forward over `bits` bits: its first half stands
// for A * x^(bits + 64), its second for B * x^bits, and a carry-less product
// of two reflected operands comes out one degree too low, hence the - 1.
struct FoldConstants {
    uint64_t first;
    uint64_t second;
};
constexpr FoldConstants fold_over(int bits) { return {reflected_power(bits + 64 - 1), reflected_power(bits - 1)}; }
constexpr FoldConstants kFold4 = fold_over(int(kLanes * kBlock * 8));
constexpr FoldConstants kFold1 = fold_over(int(kBlock * 8));
constexpr size_t kWide = 64;  // bytes of one 512-bit register
constexpr FoldConstants kFoldWide4 = fold_over(int(kLanes * kWide * 8));

__attribute__((target("pclmul,sse2"))) __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// floor(x^64 / P), for reducing a product of two residues (Barrett).
constexpr uint64_t quotient_of_x64() {
    unsigned __int128 r = static_cast<unsigned __int128>(1) << 64;
    uint64_t q = 0;
    for (int bit = 64; bit >= 32; --bit)
        if ((r >> bit) & 1) {
            q |= uint64_t(1) << (bit - 32);
            r ^= static_cast<unsigned __int128>(kPolynomial) << (bit - 32);
        }
    return q;
}
constexpr uint64_t kBarrett = quotient_of_x64();

__attribute__((target("pclmul,sse4.1"))) uint64_t clmul(uint64_t a, uint64_t b) {
    return uint64_t(
        _mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(a)), _mm_cvtsi64_si128(int64_t(b)), 0)));
}

// a * b mod P, bit d the coefficient of x^d: the product's high part times
// floor(x^64 / P) gives the multiple of P to take away. (Only used where the
// processor has carry-less multiplication.)
uint32_t multiply_mod(uint32_t a, uint32_t b) {
    const uint64_t product = clmul(a, b);
    const uint64_t multiple = clmul(clmul(product >> 32, kBarrett) >> 32, kPolynomial);
    return uint32_t(product ^ multiple);
}

uint32_t power_mod(uint64_t e) {
    uint32_t result = 1, square = 2;  // x^0, x^1
    for (; e != 0; e >>= 1, square = multiply_mod(square, square))
        if (e & 1) result = multiply_mod(result, square);
    return result;
}

// x^-1 mod P: P has the term 1, so x times (P - 1) / x is P - 1, which is 1.
constexpr uint32_t kInverseX = uint32_t((kPolynomial ^ 1) >> 1);

// The 32 bits reversed, into the high half.
uint64_t reflected(uint32_t residue) {
    uint32_t v = residue;
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = __builtin_bswap32(v);
    return uint64_t(v) << 32;
}

}  // namespace

void crc32_shift_series(uint64_t first_bytes, uint64_t step_bytes, CrcShift* out, size_t n) {
    // The factors of fold_over(8 * bytes), stepped by x^(8 * step_bytes);
    // x^(8 * bytes - 1) as x^(8 * bytes) times x^-1, so that 0 bytes has one.
    uint32_t first = power_mod(8 * first_bytes + 64 - 1);
    uint32_t second = multiply_mod(power_mod(8 * first_bytes), kInverseX);
    const uint32_t step = power_mod(8 * step_bytes);
    for (size_t k = 0; k < n; ++k) {
        out[k] = {reflected(first), reflected(second)};
        first = multiply_mod(first, step);
        second = multiply_mod(second, step);
    }
}

__attribute__((target("pclmul,sse4.1"))) CrcRemainder crc32_shifted(CrcRemainder r, CrcShift s) {
    const __m128i x = _mm_set_epi64x(int64_t(r.high), int64_t(r.low));
    const __m128i k = _mm_set_epi64x(int64_t(s.second), int64_t(s.first));
    const __m128i y = fold(x, k);
    return {uint64_t(_mm_cvtsi128_si64(y)), uint64_t(_mm_extract_epi64(y, 1))};
}

namespace {
static_assert(sizeof(CrcShift) == kBlock && sizeof(CrcRemainder) == kBlock, "a factor pair and a remainder are blocks");
__m128i load_shift(const CrcShift* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
void store(CrcRemainder* r, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(r), v); }
}  // namespace

namespace {
// The line widths that get loops the compiler unrolls: a line of a graphics
// plane (80 bytes) and the shorter last line of one (48 bytes). Any other
// width takes the same loops with its count at run time.
constexpr size_t kUnrolledWidths[] = {5, 3};
static_assert(kCrcQuad == kLanes, "a quad's four remainders fill one wide register");

#define ZOLTRAX_NARROW __attribute__((target("pclmul,sse4.1"), always_inline))
template <size_t kWidth>
ZOLTRAX_NARROW inline void replace_lines(const CrcQuad& q, const uint16_t* lines, size_t n, uint32_t line_bytes,
                                         size_t blocks, __m128i sums[kCrcQuad]) {
    const size_t width = kWidth ? kWidth : blocks;
    const __m128i k1 = _mm_set_epi64x(int64_t(kFold1.second), int64_t(kFold1.first));
    for (size_t i = 0; i < n; ++i) {
        const size_t offset = size_t(lines[i]) * line_bytes;
        // The line's remainder moved to the message's end is that of its last block.
        const __m128i to_end = load_shift(q.shifts + offset / kBlock + width - 1);
        CrcRemainder* kept = q.kept[lines[i]].data();
        for (size_t m = 0; m < kCrcQuad; ++m) {
            const uint8_t* line = q.messages[m] + offset;
            __m128i r = load(line);
            for (size_t b = 1; b < width; ++b) r = _mm_xor_si128(fold(r, k1), load(line + b * kBlock));
            r = fold(r, to_end);
            const __m128i old = load(reinterpret_cast<const uint8_t*>(kept + m));
            store(kept + m, r);
            sums[m] = _mm_xor_si128(sums[m], _mm_xor_si128(old, r));
        }
    }
}
}  // namespace

__attribute__((target("pclmul,sse4.1"))) void crc32_replace_lines(const CrcQuad& quad, const uint16_t* lines, size_t n,
                                                                  uint32_t line_bytes, size_t blocks,
                                                                  CrcQuadRemainders& sums) {
    __m128i r[kCrcQuad];
    for (size_t m = 0; m < kCrcQuad; ++m) r[m] = load(reinterpret_cast<const uint8_t*>(&sums[m]));
    if (blocks == kUnrolledWidths[0])
        replace_lines<kUnrolledWidths[0]>(quad, lines, n, line_bytes, blocks, r);
    else if (blocks == kUnrolledWidths[1])
        replace_lines<kUnrolledWidths[1]>(quad, lines, n, line_bytes, blocks, r);
    else
        replace_lines<0>(quad, lines, n, line_bytes, blocks, r);
    for (size_t m = 0; m < kCrcQuad; ++m) store(&sums[m], r[m]);
}

// zlib starts from the state FFFFFFFFh, which is the same as a zero state
// and the message's first four bytes inverted.
CrcRemainder crc32_start(uint64_t bytes) {
    const CrcRemainder start{0xFFFFFFFFu, 0};
    if (bytes == kBlock) return start;
    CrcShift over;
    crc32_shift_series(bytes - kBlock, 0, &over, 1);
    return crc32_shifted(start, over);
}

uint32_t crc32_of_remainder(CrcRemainder r) {
    uint8_t bytes[kBlock];
    little_endian::put32(bytes, uint32_t(r.low));
    little_endian::put32(bytes + 4, uint32_t(r.low >> 32));
    little_endian::put32(bytes + 8, uint32_t(r.high));
    little_endian::put32(bytes + 12, uint32_t(r.high >> 32));
    return crc32_portable(0xFFFFFFFFu, bytes, kBlock);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t crc32_of_quad(const CrcQuadRemainders& sums, const CrcShift* shifts,
                                                                CrcRemainder start) {
    const auto remainder = [](const CrcRemainder& r) { return load(reinterpret_cast<const uint8_t*>(&r)); };
    __m128i sum = _mm_xor_si128(remainder(start), remainder(sums[kCrcQuad - 1]));
    for (size_t m = 0; m + 1 < kCrcQuad; ++m)
        sum = _mm_xor_si128(sum, fold(remainder(sums[m]), load_shift(shifts + (kCrcQuad - 2 - m))));
    // A remainder's bytes in memory order: its low half first.
    alignas(kBlock) uint8_t bytes[kBlock];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), sum);
    return crc32_portable(0xFFFFFFFFu, bytes, kBlock);
}

bool crc32_fold_available() { return pc98::cpu_has_clmul128; }

__attribute__((target("pclmul,sse4.1"))) uint32_t crc32_fold(uint32_t crc, const uint8_t* data, size_t n) {
    if (n < kLanes * kBlock) return crc32_portable(crc, data, n);
    // The running state (the complement of the CRC) goes into the first four bytes.
    __m128i x[kLanes];
    for (size_t i = 0; i < kLanes; ++i) x[i] = load(data + i * kBlock);
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(int(~crc)));
    data += kLanes * kBlock;
    n -= kLanes * kBlock;
    const __m128i k4 = _mm_set_epi64x(int64_t(kFold4.second), int64_t(kFold4.first));
    for (; n >= kLanes * kBlock; n -= kLanes * kBlock, data += kLanes * kBlock)
        for (size_t i = 0; i < kLanes; ++i) x[i] = _mm_xor_si128(fold(x[i], k4), load(data + i * kBlock));
    const __m128i k1 = _mm_set_epi64x(int64_t(kFold1.second), int64_t(kFold1.first));
    __m128i r = x[0];
    for (size_t i = 1; i < kLanes; ++i) r = _mm_xor_si128(fold(r, k1), x[i]);
    for (; n >= kBlock; n -= kBlock, data += kBlock) r = _mm_xor_si128(fold(r, k1), load(data));
    // What is left is a 16-byte message with the same remainder, taken with
    // a zero state (zlib starts from the complement of its argument).
    alignas(kBlock) uint8_t rest[kBlock];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), r);
    return crc32_portable(crc32_portable(0xFFFFFFFFu, rest, kBlock), data, n);
}

namespace {
#define ZOLTRAX_WIDE __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))
ZOLTRAX_WIDE inline __m512i wide_load(const uint8_t* p) { return _mm512_loadu_si512(p); }
ZOLTRAX_WIDE inline __m512i wide_fold(__m512i x, __m512i k) {
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11));
}
// The same pair of constants in each 16-byte lane.
ZOLTRAX_WIDE inline __m512i wide_constants(FoldConstants k) {
    const auto a = int64_t(k.first), b = int64_t(k.second);
    return _mm512_set_epi64(b, a, b, a, b, a, b, a);
}

// A line of the four messages a block at a time: block b of all four in one
// register, lane m message m's, moved by the same factors; the kept
// remainders of the line are one register too.
template <size_t kWidth>
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1"), always_inline)) inline void wide_replace_lines(
    const CrcQuad& q, const uint16_t* lines, size_t n, uint32_t line_bytes, size_t blocks, __m512i& sums) {
    const size_t width = kWidth ? kWidth : blocks;
    const __m512i k1 = wide_constants(kFold1);
    for (size_t i = 0; i < n; ++i) {
        const size_t offset = size_t(lines[i]) * line_bytes;
        __m512i line = _mm512_setzero_si512();
        for (size_t b = 0; b < width; ++b) {
            const size_t at = offset + b * kBlock;
            __m512i column = _mm512_zextsi128_si512(load(q.messages[0] + at));
            column = _mm512_inserti32x4(column, load(q.messages[1] + at), 1);
            column = _mm512_inserti32x4(column, load(q.messages[2] + at), 2);
            column = _mm512_inserti32x4(column, load(q.messages[3] + at), 3);
            line = b == 0 ? column : _mm512_xor_si512(wide_fold(line, k1), column);
        }
        // The line's remainder moved to the message's end is that of its last block.
        const __m512i to_end = _mm512_maskz_broadcast_i32x4(0xFFFF, load_shift(q.shifts + offset / kBlock + width - 1));
        line = wide_fold(line, to_end);
        CrcQuadRemainders& kept = q.kept[lines[i]];
        const __m512i old = _mm512_loadu_si512(kept.data());
        _mm512_storeu_si512(kept.data(), line);
        sums = _mm512_ternarylogic_epi64(sums, old, line, 0x96);  // a ^ b ^ c
    }
}
}  // namespace

ZOLTRAX_WIDE void crc32_replace_lines_wide(const CrcQuad& quad, const uint16_t* lines, size_t n, uint32_t line_bytes,
                                           size_t blocks, CrcQuadRemainders& sums) {
    __m512i z = _mm512_loadu_si512(sums.data());
    if (blocks == kUnrolledWidths[0])
        wide_replace_lines<kUnrolledWidths[0]>(quad, lines, n, line_bytes, blocks, z);
    else if (blocks == kUnrolledWidths[1])
        wide_replace_lines<kUnrolledWidths[1]>(quad, lines, n, line_bytes, blocks, z);
    else
        wide_replace_lines<0>(quad, lines, n, line_bytes, blocks, z);
    _mm512_storeu_si512(sums.data(), z);
}

namespace {
constexpr size_t kHalfWide = 32;  // bytes of one 256-bit register
constexpr FoldConstants kFoldHalf4 = fold_over(int(kLanes * kHalfWide * 8));
constexpr FoldConstants kFoldHalf1 = fold_over(int(kHalfWide * 8));
#define ZOLTRAX_HALF_WIDE __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.1")))
ZOLTRAX_HALF_WIDE inline __m256i half_load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZOLTRAX_HALF_WIDE inline __m256i half_fold(__m256i x, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11));
}
ZOLTRAX_HALF_WIDE inline __m256i half_constants(FoldConstants k) {
    const auto a = int64_t(k.first), b = int64_t(k.second);
    return _mm256_set_epi64x(b, a, b, a);
}
}  // namespace

bool crc32_fold256_available() { return pc98::cpu_has_vpclmul256; }

// Four registers of two blocks each, folded over 128 bytes at a time; then
// folded into one register and handed on as 32 bytes to the 16-byte path.
ZOLTRAX_HALF_WIDE uint32_t crc32_fold256(uint32_t crc, const uint8_t* data, size_t n) {
    if (n < 2 * kLanes * kHalfWide) return crc32_fold(crc, data, n);
    __m256i y[kLanes];
    for (size_t i = 0; i < kLanes; ++i) y[i] = half_load(data + i * kHalfWide);
    y[0] = _mm256_xor_si256(y[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(int(~crc))));
    data += kLanes * kHalfWide;
    n -= kLanes * kHalfWide;
    const __m256i k4 = half_constants(kFoldHalf4);
    for (; n >= kLanes * kHalfWide; n -= kLanes * kHalfWide, data += kLanes * kHalfWide)
        for (size_t i = 0; i < kLanes; ++i)
            y[i] = _mm256_xor_si256(half_fold(y[i], k4), half_load(data + i * kHalfWide));
    const __m256i k1 = half_constants(kFoldHalf1);
    __m256i r = y[0];
    for (size_t i = 1; i < kLanes; ++i) r = _mm256_xor_si256(half_fold(r, k1), y[i]);
    // r is a 32-byte message with the same remainder, taken with a zero state.
    alignas(kHalfWide) uint8_t head[kHalfWide];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(head), r);
    return crc32_fold(crc32_fold(0xFFFFFFFFu, head, kHalfWide), data, n);
}

bool crc32_fold512_available() { return pc98::cpu_has_vpclmul512; }

// Four registers of four blocks each, folded over 256 bytes at a time; then
// folded into one register and handed on as 64 bytes to the 16-byte path.
ZOLTRAX_WIDE uint32_t crc32_fold512(uint32_t crc, const uint8_t* data, size_t n) {
    if (n < 2 * kLanes * kWide) return crc32_fold(crc, data, n);
    __m512i z[kLanes];
    for (size_t i = 0; i < kLanes; ++i) z[i] = wide_load(data + i * kWide);
    z[0] = _mm512_xor_si512(z[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(~crc))));
    data += kLanes * kWide;
    n -= kLanes * kWide;
    const __m512i k4 = wide_constants(kFoldWide4);
    for (; n >= kLanes * kWide; n -= kLanes * kWide, data += kLanes * kWide)
        for (size_t i = 0; i < kLanes; ++i) z[i] = _mm512_xor_si512(wide_fold(z[i], k4), wide_load(data + i * kWide));
    const __m512i k1 = wide_constants(kFold4);
    __m512i r = z[0];
    for (size_t i = 1; i < kLanes; ++i) r = _mm512_xor_si512(wide_fold(r, k1), z[i]);
    // r is a 64-byte message with the same remainder, taken with a zero state.
    alignas(kWide) uint8_t head[kWide];
    _mm512_storeu_si512(head, r);
    return crc32_fold(crc32_fold(0xFFFFFFFFu, head, kWide), data, n);
}

#else
// Without the x86 carry-less multiplication: the portable path alone.
bool crc32_fold_available() { return false; }
uint32_t crc32_fold(uint32_t crc, const uint8_t* data, size_t n) { return crc32_portable(crc, data, n); }
bool crc32_fold512_available() { return false; }
uint32_t crc32_fold512(uint32_t crc, const uint8_t* data, size_t n) { return crc32_portable(crc, data, n); }
bool crc32_fold256_available() { return false; }
uint32_t crc32_fold256(uint32_t crc, const uint8_t* data, size_t n) { return crc32_portable(crc, data, n); }
// The parts' remainders are asked for only where crc32_fold_available(),
// which is never here.
void crc32_shift_series(uint64_t, uint64_t, CrcShift*, size_t) { __builtin_trap(); }
CrcRemainder crc32_shifted(CrcRemainder, CrcShift) { __builtin_trap(); }
void crc32_replace_lines(const CrcQuad&, const uint16_t*, size_t, uint32_t, size_t, CrcQuadRemainders&) {
    __builtin_trap();
}
void crc32_replace_lines_wide(const CrcQuad&, const uint16_t*, size_t, uint32_t, size_t, CrcQuadRemainders&) {
    __builtin_trap();
}
CrcRemainder crc32_start(uint64_t) { __builtin_trap(); }
uint32_t crc32_of_remainder(CrcRemainder) { __builtin_trap(); }
uint32_t crc32_of_quad(const CrcQuadRemainders&, const CrcShift*, CrcRemainder) { __builtin_trap(); }
#endif

uint32_t crc32_fast(uint32_t crc, const uint8_t* data, size_t n) {
    static const bool wide_ok = crc32_fold512_available();
    static const bool half_wide_ok = crc32_fold256_available();
    static const bool fold_ok = crc32_fold_available();
    if (wide_ok) return crc32_fold512(crc, data, n);
    if (half_wide_ok) return crc32_fold256(crc, data, n);
    return fold_ok ? crc32_fold(crc, data, n) : crc32_portable(crc, data, n);
}
