#pragma once
// A band of 16-dot squares put together for the planes: square t's four
// planes (16 rows of 2 bytes each, the planes back to back) side by side in
// four planes of 16 rows of 2 * count bytes, plane k's row r holding word r
// of plane k of every square in turn.
#include <cstdint>

constexpr int BAND_GROUP = 8;  // squares put together at once; count is a multiple of it

// With 256-bit vectors where the CPU has them, else as gather_squares_narrow.
void gather_squares(uint8_t* band, const uint8_t* const* squares, int count);
// With 128-bit vectors only: the reference of the wide path.
void gather_squares_narrow(uint8_t* band, const uint8_t* const* squares, int count);
