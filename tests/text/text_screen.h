#pragma once
// Reading the text screen back in tests.
#include <cstdint>

#include "machine/bus.h"
#include "text/text_layer.h"

inline uint16_t cell_at(int column, int row) { return peekw(text_segment, uint16_t((row * 80 + column) * 2)); }
inline uint16_t attr_at(int column, int row) {
    return peekw(text_segment, uint16_t(TEXT_ATTR_OFFSET + (row * 80 + column) * 2));
}
// Fills both planes with a pattern that no operation writes, so that
// untouched cells can be told apart.
inline void mark_screen() {
    for (uint16_t i = 0; i < TEXT_SCREEN_BYTES; i += 2) pokew(text_segment, i, 0x7E7E);
}
constexpr uint16_t kMark = 0x7E7E;
