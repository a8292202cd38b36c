#pragma once
// Code page 932 (Shift-JIS) as DOS reads it: a lead byte 81h-9Fh or
// E0h-FCh starts a two-byte character, whose trail byte may be any of
// 40h-FCh, the backslash 5Ch among them.
#include <cstdint>

namespace pc98 {

constexpr bool cp932_lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace pc98
