#pragma once
// Block moves between host memory and conventional memory at a far
// address, through the machine's block moves (plain RAM copied at once,
// plane windows through the draw page and the charger).
#include <cstdint>

#include "machine/bus.h"

inline void far_put(FarPtr dst, const uint8_t* src, size_t n) { far_write(dst.seg, dst.off, src, n); }

inline void far_get(uint8_t* dst, FarPtr src, size_t n) { far_read(src.seg, src.off, dst, n); }

// The same address with the offset below 16, so that moving on by up to
// 65535 bytes never wraps inside the segment.
inline FarPtr far_normal(uint32_t lin) {
    lin &= 0xFFFFFu;
    return FarPtr{uint16_t(lin >> 4), uint16_t(lin & 15)};
}
