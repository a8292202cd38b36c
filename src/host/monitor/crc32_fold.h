#pragma once
// CRC-32 (the zlib and PNG polynomial 04C11DB7h, reflected), the same value
// as zlib's crc32(crc, data, n), computed 64 bytes at a time with carry-less
// multiplication where the processor has it, by crc32_portable elsewhere.
#include <array>
#include <cstddef>
#include <cstdint>

uint32_t crc32_fast(uint32_t crc, const uint8_t* data, size_t n);

// The carry-less multiplication paths alone, for processors that have them
// (16-byte products; 32-byte products with VPCLMULQDQ and AVX2; 64-byte
// products with AVX-512); n of any size.
bool crc32_fold_available();
uint32_t crc32_fold(uint32_t crc, const uint8_t* data, size_t n);
bool crc32_fold256_available();
uint32_t crc32_fold256(uint32_t crc, const uint8_t* data, size_t n);
bool crc32_fold512_available();
uint32_t crc32_fold512(uint32_t crc, const uint8_t* data, size_t n);

// A CRC put together from the CRCs of its parts. A part of whole 16-byte
// blocks folds to its remainder: 16 bytes that, as a message taken from a
// zero state, leave the same CRC state as the part. Shifted over the bytes
// that follow the part in the whole message, the remainders of all parts
// add up (exclusive or, in any order) to one remainder of the whole.
struct CrcRemainder {
    uint64_t low = 0;   // bytes 0-7
    uint64_t high = 0;  // bytes 8-15

    CrcRemainder& operator^=(CrcRemainder o) {
        low ^= o.low;
        high ^= o.high;
        return *this;
    }
};
// The two carry-less factors that move a remainder over a number of bytes.
struct CrcShift {
    uint64_t first;
    uint64_t second;
};
// out[k] moves a remainder over first_bytes + k * step_bytes bytes (0 moves
// it nowhere: the factors of x^0).
void crc32_shift_series(uint64_t first_bytes, uint64_t step_bytes, CrcShift* out, size_t n);
// The parts need carry-less multiplication (crc32_fold_available()).
CrcRemainder crc32_shifted(CrcRemainder r, CrcShift s);
// Four messages of one layout side by side (the four planes of a page),
// read by lines: a line is the same blocks of each of the four.
constexpr size_t kCrcQuad = 4;
using CrcQuadRemainders = std::array<CrcRemainder, kCrcQuad>;
struct CrcQuad {
    const uint8_t* messages[kCrcQuad];
    // Block b of a message is moved to the message's end by shifts[b].
    const CrcShift* shifts;
    // Line l's four remainders as last read.
    CrcQuadRemainders* kept;
};
// Reads lines[0..n-1], each `blocks` blocks (at least 1) from lines[i] *
// line_bytes in every message: each message's remainder of the line (moved
// to the message's end) replaces the one kept, and the change is added to
// its sums[m]. A remainder from a zero state is linear in the bytes, so
// sums that were the messages' stay the messages'. A line's blocks are
// folded one into the next, and the line then moved to the message's end
// by its last block's factors: one pair of factors read a line, and the
// lines, each on its own, overlap. The wide form folds the same block of
// all four messages in one register (crc32_fold512_available()).
void crc32_replace_lines(const CrcQuad& quad, const uint16_t* lines, size_t n, uint32_t line_bytes, size_t blocks,
                         CrcQuadRemainders& sums);
void crc32_replace_lines_wide(const CrcQuad& quad, const uint16_t* lines, size_t n, uint32_t line_bytes, size_t blocks,
                              CrcQuadRemainders& sums);

// The part that zlib's starting state adds to a message of `bytes` bytes (at
// least 16), and the CRC-32 (zlib's crc32 from 0) of a message from the sum
// of its parts' remainders and that start.
CrcRemainder crc32_start(uint64_t bytes);
uint32_t crc32_of_remainder(CrcRemainder r);
// The CRC-32 of four messages one after another from the start of the
// whole and each message's sum of remainders moved to its own end:
// crc32_of_remainder of the start, message 3's sum, and message m's moved
// over the messages after it by shifts[kCrcQuad - 2 - m], in registers.
uint32_t crc32_of_quad(const CrcQuadRemainders& sums, const CrcShift* shifts, CrcRemainder start);
