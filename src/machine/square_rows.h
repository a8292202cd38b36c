#pragma once
// 16-dot squares side by side along their 16 display lines, in the four
// planes: square j's plane p (16 rows of 2 bytes, back to back) from
// squares[j] + p * plane_stride to d[p] + 2 * j, its row r one display line
// below row r - 1. Where the CPU has AVX2, two squares at a time as one
// 4-byte move a row, else each square's 2-byte moves. The squares' bytes lie
// outside the planes.
#include <cstdint>

#include "graphics_vram.h"

namespace pc98 {

using SquareRowPlanes = uint8_t* const[GraphicsVram::kPlanes];

void copy_square_rows(const SquareRowPlanes& d, const uint8_t* const* squares, uint32_t count, uint32_t plane_stride);
// The 2-byte moves only: the reference of the wide path.
void copy_square_rows_narrow(const SquareRowPlanes& d, const uint8_t* const* squares, uint32_t count,
                             uint32_t plane_stride);

// A band of 16 whole display lines into the four planes: plane p's 1,280
// bytes from src + p * plane_stride to d[p]. With 32-byte moves where the
// CPU has AVX2, else by memcpy. The band's bytes lie outside the planes.
void copy_line_band(const SquareRowPlanes& d, const uint8_t* src, uint32_t plane_stride);
// By memcpy only: the reference of the wide path.
void copy_line_band_narrow(const SquareRowPlanes& d, const uint8_t* src, uint32_t plane_stride);

}  // namespace pc98
