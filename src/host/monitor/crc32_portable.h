#pragma once
// CRC-32 (the zlib and PNG polynomial 04C11DB7h, reflected) in plain C++,
// eight bytes a step through eight tables: the path for processors without
// carry-less multiplication, and for the tails the folding paths leave.
#include <cstddef>
#include <cstdint>

uint32_t crc32_portable(uint32_t crc, const uint8_t* data, size_t n);
