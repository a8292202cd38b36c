#pragma once
// A pattern of one colour, for the tests and benchmarks that draw squares.
#include <cstdint>

#include "files/heap.h"
#include "graphics/patterns.h"
#include "machine/bus.h"
#include "machine/far_ptr.h"

// Registers a solid square pattern of `bytes` bytes per row and `rows` rows
// in colour `colour`; transparent colour 0. Gives its number.
inline int16_t solid_pattern(int bytes, int rows, int colour) {
    const uint32_t s = uint32_t(bytes * rows);
    const uint16_t area = uint16_t(temp_alloc(4 * s));
    for (int k = 0; k < 4; ++k) far_fill(area, uint16_t(k * s), (colour >> k) & 1 ? 0xFF : 0x00, s);
    const int16_t n = pattern_register(uint16_t((bytes << 8) | rows), FarPtr{area, 0}, 0);
    temp_free(area);
    return n;
}
