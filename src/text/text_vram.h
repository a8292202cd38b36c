#pragma once
// Direct access to the two planes of text VRAM (plain RAM at A000h/A200h).
#include <cstdint>

#include "machine/bus.h"
#include "text/text_layer.h"

inline uint8_t* text_code_plane() { return far_ram(text_segment, 0); }
inline uint8_t* text_attr_plane() { return far_ram(text_segment, TEXT_ATTR_OFFSET); }

inline uint16_t text_cell_offset(int column, int row) { return uint16_t((row * TEXT_COLUMNS + column) * 2); }

inline void text_store_word(uint8_t* plane, uint16_t offset, uint16_t value) {
    plane[offset] = uint8_t(value);
    plane[offset + 1] = uint8_t(value >> 8);
}
inline uint16_t text_load_word(const uint8_t* plane, uint16_t offset) {
    return uint16_t(plane[offset] | (plane[offset + 1] << 8));
}
