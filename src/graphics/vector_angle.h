#pragma once
// Direction of a vector in 256ths of a turn without division by angle.
#include <cstdint>

// Entry i: the nearest integer to atan(i / 256) * 128 / pi (0..32).
extern const uint8_t ATAN_TABLE[256];

// 0 along +b, 64 along +a, 128 along -b, 192 along -a; (0, 0) gives 0.
uint8_t vector_angle(int a, int b);
