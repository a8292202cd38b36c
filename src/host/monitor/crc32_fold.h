#pragma once
// CRC-32 (the zlib and PNG polynomial 04C11DB7h, reflected), the same value
// as zlib's crc32(crc, data, n), computed 64 bytes at a time with carry-less
// multiplication where the processor has it, by crc32_portable elsewhere.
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
// A part of a message: its bytes, and the factors that move each of its
// blocks (to the end of the message, or to wherever its remainder is kept).
struct CrcPart {
    const uint8_t* data;
    const CrcShift* shifts;
};
// The remainders of n parts of `blocks` blocks each (at least 1), block i of
// a part moved by its shifts[i], into out[0..n-1]: each block is moved on its
// own and the products added, so no block waits for the one before it, nor
// a part for the part before it. The wide form takes four blocks at a time
// (crc32_fold512_available()).
void crc32_moved_remainders(const CrcPart* parts, size_t n, size_t blocks, CrcRemainder* out);
void crc32_moved_remainders_wide(const CrcPart* parts, size_t n, size_t blocks, CrcRemainder* out);

// The part that zlib's starting state adds to a message of `bytes` bytes (at
// least 16), and the CRC-32 (zlib's crc32 from 0) of a message from the sum
// of its parts' remainders and that start.
CrcRemainder crc32_start(uint64_t bytes);
uint32_t crc32_of_remainder(CrcRemainder r);
