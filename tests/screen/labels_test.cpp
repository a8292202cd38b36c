/*
 * Checks text and label drawing by reading the machine's video memory directly. The text tests
 * look at character cells and attributes in the text segment, while the label tests read single
 * dots out of the four graphics planes. Each test first fills its background with a known value,
 * so that both what was drawn and what was left alone can be seen.
 */
#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "graphics/video.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "screen/labels.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"

namespace {

uint16_t cell(int column, int row) { return peekw(text_segment, uint16_t((row * 80 + column) * 2)); }
// Attributes lie in a second area laid out like the characters, two bytes per cell, of which the
// low byte counts.
uint8_t attr(int column, int row) {
    return uint8_t(peekw(text_segment, uint16_t(TEXT_ATTR_OFFSET + (row * 80 + column) * 2)));
}

class Labels : public ::testing::Test {
protected:
    Labels() {
        game_reset();
        text_fill(0, 0, 79, 24, 0x20, 0xE1);
    }

    int at(int x, int y) {
        int colour = 0;
        // Plane k supplies bit k of the colour, and the leftmost dot of a byte is its top bit. For
        // x = 13 that is byte 1, shifted right by 2.
        for (int k = 0; k < 4; ++k) colour |= ((machine.vram().plane(0, k)[y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
        return colour;
    }
    void fill_page(uint8_t colour) {
        charger_set_colour(CHARGER_RMW, colour);
        column_box_fill(0, 0, 79, 399);
        charger_off();
    }

    pc98::DosMachine machine;
};

// Each character takes two columns. Twelve characters flush right start at 80 - 24 = 56, and five
// centred ones at (80 - 10) / 2 = 35.
TEST_F(Labels, DoubleWidthTextPlacement) {
    const struct {
        void (*put)(int16_t, const char*, uint8_t);
        const char* text;
        int start;
    } cases[] = {
        {text_right, "FLYING START", 56},
        {text_right, "A", 78},
        {text_centred, "PAUSE", 35},
        {text_centred, "PAUSE (ESC:CONTINUE Q:QUIT)", 13},
    };
    for (const auto& c : cases) {
        text_fill(0, 5, 79, 5, 0x20, 0xE1);
        c.put(5, c.text, 0x41);
        EXPECT_EQ(cell(c.start, 5), user_char_cell(uint8_t(c.text[0]))) << c.text;
        EXPECT_EQ(attr(c.start, 5), 0x41) << c.text;
        if (c.start > 0) {
            EXPECT_EQ(cell(c.start - 1, 5), 0x20) << c.text;
        }
    }
}

TEST_F(Labels, AttributeFillKeepsTheCharacters) {
    text_put_ustr(0, 3, "ABCDEFG", 0xE1);
    text_attr_fill(3, 2, 6, 4, 0x41);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 2; column <= 7; ++column) {
            // Both corners belong to the filled rectangle, and the loops go one cell beyond it on
            // each side.
            const bool inside = row >= 2 && row <= 4 && column >= 3 && column <= 6;
            EXPECT_EQ(attr(column, row), inside ? 0x41 : 0xE1) << column << "," << row;
        }
    }
    EXPECT_EQ(cell(4, 3), user_char_cell('C'));
}

TEST_F(Labels, CentredLabelBoxByColour) {
    const struct {
        int16_t colour;
        int box;  // -1: no box painted
    } cases[] = {{-7, 7}, {7, 0}, {0, -1}, {-15, 15}};
    for (const auto& c : cases) {
        // Colour 5 is none of the box colours, so a box painted in 0 can be told from no box. A
        // negative colour paints the box in its absolute value, a positive one in 0.
        fill_page(5);
        label_centred(100, "        ", c.colour);  // 8 characters: byte columns 32..47
        const int inside = c.box < 0 ? 5 : c.box;
        EXPECT_EQ(at(256, 100), inside) << c.colour;
        EXPECT_EQ(at(383, 115), inside) << c.colour;
        EXPECT_EQ(at(255, 100), 5) << c.colour;
        EXPECT_EQ(at(384, 100), 5) << c.colour;
        EXPECT_EQ(at(300, 99), 5) << c.colour;
        EXPECT_EQ(at(300, 116), 5) << c.colour;
    }
}

TEST_F(Labels, LabelAtBoxIsDotExact) {
    fill_page(5);
    // Three characters of 16 dots make 48, from 13 to 60. Neither edge falls on a byte boundary,
    // so the neighbouring dots in the same bytes must keep colour 5.
    label_at(13, 50, "   ", -9);  // dots 13..60
    EXPECT_EQ(at(13, 50), 9);
    EXPECT_EQ(at(60, 65), 9);
    EXPECT_EQ(at(12, 50), 5);
    EXPECT_EQ(at(61, 50), 5);
    EXPECT_EQ(at(30, 66), 5);
}

}  // namespace
