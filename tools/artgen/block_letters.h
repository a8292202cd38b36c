#pragma once
// Capital letters as 5 x 7 blocks, for the logos.
#include <cstdint>

// Row bits of the letter (bit 4 leftmost), 7 rows; nullptr for an unknown one.
const uint8_t* block_letter(char c);
