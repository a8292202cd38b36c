#pragma once
// Direct access to the two planes of text VRAM (plain RAM at A000h/A200h).
#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/bus.h"
#include "text/text_layer.h"

inline uint8_t* text_code_plane() { return far_ram(text_segment, 0); }
inline uint8_t* text_attr_plane() { return far_ram(text_segment, TEXT_ATTR_OFFSET); }

inline uint16_t text_cell_offset(int column, int row) { return uint16_t((row * TEXT_COLUMNS + column) * 2); }

inline void text_store_word(uint8_t* plane, uint16_t offset, uint16_t value) {
    plane[offset] = uint8_t(value);
    plane[offset + 1] = uint8_t(value >> 8);
}
// `cells` words of `value` from `offset` on, the offset wrapping within its
// 64 KB as one word at a time would; in one plain sweep where it does not wrap.
inline void text_fill_words(uint8_t* plane, uint16_t offset, unsigned cells, uint16_t value) {
    constexpr uint32_t offsets = 0x10000;
    if (offset + 2 * cells <= offsets) {
        static_assert(std::endian::native == std::endian::little, "a word's low byte first, as in the plane");
        uint8_t* p = plane + offset;
        const uint64_t four = value * 0x0001000100010001u;
        unsigned i = 0;
        for (; i + 4 <= cells; i += 4) std::memcpy(p + 2 * i, &four, 8);
        for (; i < cells; ++i) std::memcpy(p + 2 * i, &value, 2);
        return;
    }
    for (unsigned i = 0; i < cells; ++i) text_store_word(plane, uint16_t(offset + i * 2), value);
}
inline uint16_t text_load_word(const uint8_t* plane, uint16_t offset) {
    return uint16_t(plane[offset] | (plane[offset + 1] << 8));
}
