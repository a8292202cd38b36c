#pragma once
// Masked rows of 8 bytes in the four planes, each row of the mask and of
// every plane given as one word, byte i of the row in bits 8i..8i+7: the 8
// bytes at d[p] + r * pitch become (old & words[r]) | words[(p + 1) *
// word_stride + r], plane 0 first, row by row. Where the CPU has AVX2 and
// the rows do not overlap (pitch of 8 or more), four rows of a plane at a
// time: they are read together and written back together. The words lie
// outside the planes.
#include <cstdint>

#include "graphics_vram.h"

namespace pc98 {

using MaskedRowPlanes = uint8_t* const[GraphicsVram::kPlanes];

void mask_word_rows(const MaskedRowPlanes& d, const uint64_t* words, uint32_t word_stride, uint32_t rows,
                    uint32_t pitch);
// A row at a time only: the reference of the wide path.
void mask_word_rows_narrow(const MaskedRowPlanes& d, const uint64_t* words, uint32_t word_stride, uint32_t rows,
                           uint32_t pitch);

}  // namespace pc98
