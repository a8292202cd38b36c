#pragma once
// Block moves between host memory and conventional memory: plain RAM is
// copied at once, anything touching a graphics plane window byte by byte
// through the bus (so the draw page and the charger apply).
#include <cstdint>
#include <cstring>

#include "machine/bus.h"

inline bool far_plain(uint32_t lin, size_t n) {
    const uint64_t end = uint64_t(lin) + n;
    if (end > 0x100000u) return false;
    const bool below_planes = end <= 0xA8000u || lin >= 0xC0000u;
    const bool clear_of_plane3 = end <= 0xE0000u || lin >= 0xE8000u;
    return below_planes && clear_of_plane3;
}

inline void far_put(FarPtr dst, const uint8_t* src, size_t n) {
    const uint32_t lin = dst.linear();
    if (far_plain(lin, n))
        std::memcpy(far_ram(0, 0) + lin, src, n);
    else
        far_write(dst.seg, dst.off, src, n);
}

inline void far_get(uint8_t* dst, FarPtr src, size_t n) {
    const uint32_t lin = src.linear();
    if (far_plain(lin, n))
        std::memcpy(dst, far_ram(0, 0) + lin, n);
    else
        far_read(src.seg, src.off, dst, n);
}

// The same address with the offset below 16, so that moving on by up to
// 65535 bytes never wraps inside the segment.
inline FarPtr far_normal(uint32_t lin) {
    lin &= 0xFFFFFu;
    return FarPtr{uint16_t(lin >> 4), uint16_t(lin & 15)};
}
