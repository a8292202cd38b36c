#pragma once
// Squares looked up by pattern number in a table of each pattern's square
// planes (null where a pattern is not a 16-dot square): found[i] =
// table[numbers[i]] for i = 0..count - 1, and whether none of them is null
// (when one is, found holds nothing of use). Every number indexes the table.
#include <cstdint>

// Four at a time with 256-bit gathers where the CPU has them, else as
// look_up_squares_narrow.
bool look_up_squares(const uint8_t** found, const uint8_t* const* table, const int* numbers, int count);
// One at a time: the reference of the wide path.
bool look_up_squares_narrow(const uint8_t** found, const uint8_t* const* table, const int* numbers, int count);
