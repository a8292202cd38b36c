/*
 * Places single-line text on two layers by its length: graphics labels count 16 dots per
 * character, text-layer lines two columns, which is the same width. The graphics labels paint
 * their box first, since the text must end up on top of it, and the sign of the colour picks the
 * scheme for both steps.
 */
#include "screen/labels.h"

#include <cstring>

#include "graphics/primitives.h"
#include "graphics/video.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

constexpr int16_t GLYPH = 16;  // dots per user-font character
constexpr uint16_t OWNERSHIP_COLOUR = 7;
// At most 40 characters each: a centred label is one screen width at most.
constexpr const char* OWNERSHIP_LINE_1 = "ZOLTRAX  VANTA LIBRARY SAMPLE GAME";
constexpr const char* OWNERSHIP_LINE_2 = "LINUX EDITION  ALL RIGHTS RESERVED";

int16_t length(const char* text) { return int16_t(std::strlen(text)); }

// Text colour of a label, after its box (if any) has been painted.
uint16_t text_colour(int16_t c) { return c < 0 ? 0 : uint16_t(c); }

// With c = -7 the box gets colour 7 and text_colour gives 0; with c = 7 the two swap.
void box_colour(int16_t c) { charger_set_colour(CHARGER_RMW, uint8_t(c < 0 ? -c : 0)); }

}  // namespace

void label_centred(int16_t y, const char* text, int16_t c) {
    const int16_t len = length(text);
    if (c != 0) {
        box_colour(c);
        // Byte columns of 8 dots, two per character: 5 characters fill columns 35 to 44, so the
        // text starts at dot 280.
        column_box_fill(40 - len, y, len + 39, y + GLYPH - 1);
        charger_off();
    }
    gtext_put_user((40 - len) * 8, y, GLYPH, text, text_colour(c));
}

void label_at(int16_t x, int16_t y, const char* text, int16_t c) {
    const int16_t len = length(text);
    if (c != 0) {
        box_colour(c);
        box_fill(x, y, x + GLYPH * len - 1, y + GLYPH - 1);
        charger_off();
    }
    gtext_put_user(x, y, GLYPH, text, text_colour(c));
}

void text_centred(int16_t row, const char* text, uint8_t attribute) {
    text_put_ustr(40 - length(text), row, text, attribute);
}

void text_right(int16_t row, const char* text, uint8_t attribute) {
    text_put_ustr(80 - 2 * length(text), row, text, attribute);
}

void text_attr_fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t attribute) {
    for (int16_t row = y1; row <= y2; ++row) {
        for (int16_t column = x1; column <= x2; ++column) {
            // A cell takes two bytes, so column 3 of row 1 lies (TEXT_COLUMNS + 3) * 2 bytes into
            // the attributes.
            pokeb(text_segment, uint16_t(TEXT_ATTR_OFFSET + (row * TEXT_COLUMNS + column) * 2), attribute);
        }
    }
}

void ownership_lines(int16_t r) {
    label_centred(int16_t(16 * r), OWNERSHIP_LINE_1, OWNERSHIP_COLOUR);
    label_centred(int16_t(16 * r + 16), OWNERSHIP_LINE_2, OWNERSHIP_COLOUR);
}

void ownership_lines_text(int16_t r) {
    text_centred(r, OWNERSHIP_LINE_1, ATTR_WHITE);
    text_centred(int16_t(r + 1), OWNERSHIP_LINE_2, ATTR_WHITE);
}
