#pragma once
#include <cstdint>

namespace pc98 {

// A real-mode address: segment and offset, 16 bits each. The linear address
// is segment * 16 + offset, kept to 20 bits (the A20 line is off).
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;

    constexpr uint32_t linear() const { return ((uint32_t(seg) << 4) + off) & 0xFFFFFu; }
    constexpr bool is_null() const { return seg == 0 && off == 0; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

constexpr uint32_t linear(uint16_t seg, uint16_t off) { return ((uint32_t(seg) << 4) + off) & 0xFFFFFu; }

}  // namespace pc98
