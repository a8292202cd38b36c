/*
 * Carries the CRC state over eight bytes a round by lookups in tables built at compile time, then
 * over the zero to seven bytes left one at a time.
 */
#include "host/monitor/crc32_portable.h"

#include <array>

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr size_t kSlices = 8;

// Table 0 is the CRC of each byte alone; table k of a byte followed by k
// zero bytes.
using Tables = std::array<std::array<uint32_t, 256>, kSlices>;
constexpr Tables make_tables() {
    Tables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t c = b;
        for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        t[0][b] = c;
    }
    for (size_t k = 1; k < kSlices; ++k)
        for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}
constexpr Tables kTables = make_tables();

}  // namespace

uint32_t crc32_portable(uint32_t crc, const uint8_t* data, size_t n) {
    // Undoing the complement made at the return lets a result go back in as crc for the bytes that
    // follow.
    uint32_t c = ~crc;
    for (; n >= kSlices; n -= kSlices, data += kSlices) {
        const uint32_t low =
            c ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
        // data[0] has seven bytes after it in the round and so takes table 7; data[7] has none and
        // takes table 0.
        c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
            kTables[4][low >> 24] ^ kTables[3][data[4]] ^ kTables[2][data[5]] ^ kTables[1][data[6]] ^
            kTables[0][data[7]];
    }
    for (; n > 0; --n, ++data) c = (c >> 8) ^ kTables[0][(c ^ *data) & 0xFF];
    return ~c;
}
