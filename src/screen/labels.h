#pragma once
// Small text-placing services shared by the menus, the record lists and the
// race panels.
#include <cstdint>

// Graphic labels in 16-dot user-font characters. Colour c > 0: text of
// colour c on a cleared black box; c < 0: colour-0 text on a box of colour
// -c (the highlight); c = 0: colour-0 text without a box.
void label_centred(int16_t y, const char* text, int16_t c);
void label_at(int16_t x, int16_t y, const char* text, int16_t c);
// Double-width text on the text layer: starting at column 40 - length.
void text_centred(int16_t row, const char* text, uint8_t attribute);
// Double-width text ending at column 79.
void text_right(int16_t row, const char* text, uint8_t attribute);
// Sets the attribute of every cell of the rectangle, keeping the characters.
void text_attr_fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t attribute);
// The two ownership lines at pixel lines 16r and 16r + 16 in colour 7.
void ownership_lines(int16_t r);
// The same lines on the text layer at rows r and r + 1 in attribute E1h.
void ownership_lines_text(int16_t r);
