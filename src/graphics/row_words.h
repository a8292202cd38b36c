#pragma once
// Rows of 4 bytes (32 dots, the first dot in the first byte's top bit)
// shifted right by c (0..7) dots into 8-byte words: byte i of the shifted
// row in bits 8i..8i+7 of out[r], the bytes past the row 0.
#include <cstdint>

// With 256-bit vectors where the CPU has AVX2, else as the narrow one.
void row_words4(uint64_t* out, const uint8_t* src, int rows, int c);
// Row by row: the reference of the wide path.
void row_words4_narrow(uint64_t* out, const uint8_t* src, int rows, int c);
