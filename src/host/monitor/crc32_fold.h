#pragma once
// CRC-32 (the zlib and PNG polynomial 04C11DB7h, reflected), the same value
// as zlib's crc32(crc, data, n), computed 64 bytes at a time with carry-less
// multiplication where the processor has it, by crc32_portable elsewhere.
#include <cstddef>
#include <cstdint>

uint32_t crc32_fast(uint32_t crc, const uint8_t* data, size_t n);

// The carry-less multiplication paths alone, for processors that have them
// (16-byte products; 64-byte products with AVX-512); n of any size.
bool crc32_fold_available();
uint32_t crc32_fold(uint32_t crc, const uint8_t* data, size_t n);
bool crc32_fold512_available();
uint32_t crc32_fold512(uint32_t crc, const uint8_t* data, size_t n);
