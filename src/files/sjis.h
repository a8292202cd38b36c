#pragma once
// The library's Shift-JIS text: a byte 81h-9Fh or E0h-FFh starts a two-byte
// character (its second byte is never a separator or a character of its
// own); A0h-DFh are single half-width characters.
#include <cstdint>

constexpr bool sjis_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
