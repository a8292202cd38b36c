/*
 * Checks what the text layer writes into the character and attribute planes of text memory, along
 * with the scroll registers. Fixture tests start from a screen filled with kMark, draw through one
 * text function, then read back cells inside and just outside the expected area. A cell still
 * holding kMark proves that nothing was written there. Filling of word runs is tested apart, on
 * plain byte buffers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_machine.h"
#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "machine/text_gdc.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"
#include "text/text_vram.h"
#include "text_screen.h"

namespace {

class TextCells : public ::testing::Test {
protected:
    void SetUp() override {
        // The marks go on after the reset, so whatever the reset does to the screen, a test begins
        // with kMark in both planes.
        game_reset();
        mark_screen();
    }
    pc98::DosMachine machine;
};

// A run of cells filled at once is the cells stored word by word, in the
// middle of the offsets and where they wrap past FFFFh.
TEST(TextFillWords, AreTheWordsStoredOneByOne) {
    // From FFF0h, eight cells reach the end of the 64 KB and the ninth lands at 0000h. FFFFh is
    // the odd case where a single word straddles the end.
    for (const uint16_t offset : {uint16_t(0), uint16_t(0x1001), uint16_t(0xFFF0), uint16_t(0xFFFE), uint16_t(0xFFFF)})
        for (const unsigned cells : {0u, 1u, 7u, 8u, 9u, 80u}) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << ", " << cells << " cells");
            // The extra byte past 64 KB gives a word stored at FFFFh room for a second byte at
            // 10000h. Comparing whole buffers also catches writes outside the run.
            std::vector<uint8_t> at_once(0x10001, 0x5A), one_by_one(0x10001, 0x5A);
            text_fill_words(at_once.data(), offset, cells, 0x12E1);
            for (unsigned i = 0; i < cells; ++i) text_store_word(one_by_one.data(), uint16_t(offset + i * 2), 0x12E1);
            EXPECT_TRUE(at_once == one_by_one);
        }
}

TEST_F(TextCells, PutcWritesOneOrTwoCells) {
    // A kanji cell holds the JIS lead byte less 20h in its low byte and the trail byte in its high
    // byte; the right half adds 80h to the low byte. JIS 3021h thus gives 2110h and 2190h.
    const struct {
        uint16_t code;
        uint16_t left;
        uint16_t right;  // kMark: only one cell written
    } cases[] = {
        {0x0041, 0x0041, kMark},   // ASCII
        {0x00B1, 0x00B1, kMark},   // half-width katakana
        {0x889F, 0x2110, 0x2190},  // Shift-JIS, JIS 3021h
        {0x3021, 0x2110, 0x2190},  // the same as a JIS code
        {0x82A0, 0x2204, 0x2284},  // trail byte >= 9Fh: JIS 2422h
        {0x8180, 0x6001, 0x6081},  // trail byte 80h-9Eh: JIS 2160h
        {0xE040, 0x213F, 0x21BF},  // lead byte from E0h: JIS 5F21h
    };
    for (const auto& c : cases) {
        // Marks again for each code, or a right half left by the previous row would be taken for a
        // write of this one.
        mark_screen();
        text_putc(10, 3, c.code, 0x00E1);
        EXPECT_EQ(cell_at(10, 3), c.left) << std::hex << c.code;
        EXPECT_EQ(cell_at(11, 3), c.right) << std::hex << c.code;
        EXPECT_EQ(attr_at(10, 3), 0x00E1);
        EXPECT_EQ(attr_at(11, 3), c.right == kMark ? kMark : 0x00E1);
        EXPECT_EQ(cell_at(12, 3), kMark);
        EXPECT_EQ(attr_at(12, 3), kMark);
    }
}

TEST_F(TextCells, PutsAdvancesOneCellPerByteAndTwoPerKanji) {
    // The literal is split before B because a hex escape takes in every hex digit that follows,
    // and B would become part of \x9F.
    text_puts(5, 7,
              "A\xB1\x88\x9F"
              "B",
              0x0041);
    const uint16_t expected[] = {0x0041, 0x00B1, 0x2110, 0x2190, 0x0042};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cell_at(5 + i, 7), expected[i]) << i;
        EXPECT_EQ(attr_at(5 + i, 7), 0x0041) << i;
    }
    EXPECT_EQ(cell_at(4, 7), kMark);
    EXPECT_EQ(cell_at(10, 7), kMark);
    EXPECT_EQ(attr_at(10, 7), kMark);
}

TEST_F(TextCells, PutsStopsAtALeadByteWithoutTrail) {
    // The terminator follows the lead byte 88h, so the character is incomplete and neither its
    // cell nor its attribute may be written.
    text_puts(0, 0, "A\x88", 0x00E1);
    EXPECT_EQ(cell_at(0, 0), 0x0041);
    EXPECT_EQ(cell_at(1, 0), kMark);
    EXPECT_EQ(attr_at(1, 0), kMark);
}

TEST_F(TextCells, UserFontCharactersTakeTwoCells) {
    text_put_ustr(2, 4, "A\xC1", 0x0041);
    // The code's low seven bits go in the high byte and its top bit selects 56h or 57h as the low
    // byte; the right half sets bit 15. So 41h gives 4156h and C156h, and C1h gives 4157h and
    // C157h.
    const uint16_t expected[] = {0x4156, 0xC156, 0x4157, 0xC157};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell_at(2 + i, 4), expected[i]) << i;
        EXPECT_EQ(attr_at(2 + i, 4), 0x0041) << i;
    }
    EXPECT_EQ(cell_at(6, 4), kMark);
    text_put_uchar(40, 4, 0xFF, 0x00E1);
    EXPECT_EQ(cell_at(40, 4), 0x7F57);
    EXPECT_EQ(cell_at(41, 4), 0xFF57);
    EXPECT_EQ(attr_at(41, 4), 0x00E1);
}

TEST_F(TextCells, UnsignedNumberShowsItsLowestDigits) {
    const struct {
        uint16_t value;
        uint16_t digits;
        const char* shown;
    } cases[] = {{12345, 3, "345"}, {7, 2, "07"}, {65535, 5, "65535"}, {42, 7, "0000042"}, {0, 1, "0"}};
    for (const auto& c : cases) {
        mark_screen();
        text_put_unum(10, 2, c.value, c.digits, 0x00E1);
        for (uint16_t i = 0; i < c.digits; ++i) {
            // Each digit is a user-font character two cells wide, so digit i starts at column 10 +
            // 2i. Three digits fill columns 10 to 15, and column 16 must keep its mark.
            const uint16_t left = user_char_cell(uint8_t(c.shown[i]));
            EXPECT_EQ(cell_at(10 + 2 * i, 2), left) << c.value << " digit " << i;
            EXPECT_EQ(cell_at(11 + 2 * i, 2), left | 0x8000) << c.value << " digit " << i;
        }
        EXPECT_EQ(cell_at(10 + 2 * c.digits, 2), kMark);
        EXPECT_EQ(attr_at(9 + 2 * c.digits, 2), 0x00E1);
        EXPECT_EQ(attr_at(10 + 2 * c.digits, 2), kMark);
    }
    mark_screen();
    // With zero digits nothing is drawn, not even an attribute.
    text_put_unum(10, 2, 5, 0, 0x00E1);
    EXPECT_EQ(cell_at(10, 2), kMark);
    EXPECT_EQ(attr_at(10, 2), kMark);
}

TEST_F(TextCells, FillCoversExactlyTheRectangle) {
    // The arguments are left, top, right and bottom, all inclusive. The loops go one cell beyond
    // each side, so a fill that is off by one shows up.
    text_fill(3, 2, 6, 4, 0x0020, 0x0005);
    for (int row = 1; row <= 5; ++row)
        for (int col = 2; col <= 7; ++col) {
            const bool inside = row >= 2 && row <= 4 && col >= 3 && col <= 6;
            EXPECT_EQ(cell_at(col, row), inside ? 0x0020 : kMark) << col << "," << row;
            EXPECT_EQ(attr_at(col, row), inside ? 0x0005 : kMark) << col << "," << row;
        }
}

TEST_F(TextCells, RoundedFrame) {
    // Puts the flip-flop in the opposite state first, so the check after the frame can only pass
    // if text_frame changes it.
    machine.out(0x68, 0x01);
    text_frame(0, 1, 13, 5, 0x01, 0xE1, 1);
    EXPECT_FALSE(machine.mode_flip_flops().simple_graphics());  // 68h left at 00h: bit 4 draws lines
    EXPECT_EQ(cell_at(0, 1), 0x9C);
    EXPECT_EQ(cell_at(13, 1), 0x9D);
    EXPECT_EQ(cell_at(0, 5), 0x9E);
    EXPECT_EQ(cell_at(13, 5), 0x9F);
    for (int col = 0; col <= 13; ++col) {
        EXPECT_EQ(attr_at(col, 1), 0x01) << col;
        EXPECT_EQ(attr_at(col, 5), 0x01) << col;
        if (col > 0 && col < 13) {
            EXPECT_EQ(cell_at(col, 1), 0x95) << col;
            EXPECT_EQ(cell_at(col, 5), 0x95) << col;
        }
    }
    for (int row = 2; row <= 4; ++row) {
        // The sides are blanks, and their line comes from attribute bit 4: frame attribute 01h
        // becomes 11h. The interior takes the other attribute, E1h.
        EXPECT_EQ(attr_at(0, row), 0x11);
        EXPECT_EQ(attr_at(13, row), 0x11);
        for (int col = 0; col <= 13; ++col) EXPECT_EQ(cell_at(col, row), 0x20) << col << "," << row;
        for (int col = 1; col <= 12; ++col) EXPECT_EQ(attr_at(col, row), 0xE1) << col << "," << row;
    }
    EXPECT_EQ(cell_at(14, 3), kMark);
    EXPECT_EQ(cell_at(0, 6), kMark);
    EXPECT_EQ(cell_at(0, 0), kMark);
}

TEST_F(TextCells, SquareFrameClearsTheKanjiItCuts) {
    // Row 3: a kanji whose right half is the frame's left edge, and one whose
    // left half is its right edge. Row 4: a kanji fully outside on each side.
    text_putc(9, 3, 0x889F, 0xE1);
    text_putc(20, 3, 0x889F, 0xE1);
    text_putc(8, 4, 0x889F, 0xE1);
    text_putc(21, 4, 0x889F, 0xE1);
    // The last argument picks the corners: 0 gives 98h to 9Bh, and 1 gives the 9Ch to 9Fh of the
    // rounded frame.
    text_frame(10, 2, 20, 6, 0x41, 0xE1, 0);
    EXPECT_EQ(cell_at(10, 2), 0x98);
    EXPECT_EQ(cell_at(20, 2), 0x99);
    EXPECT_EQ(cell_at(10, 6), 0x9A);
    EXPECT_EQ(cell_at(20, 6), 0x9B);
    EXPECT_EQ(cell_at(9, 3), 0x20);   // left half outside the frame
    EXPECT_EQ(cell_at(21, 3), 0x20);  // right half beside the frame
    EXPECT_EQ(attr_at(9, 3), 0xE1);
    EXPECT_EQ(cell_at(8, 4), 0x2110);  // whole kanji stay
    EXPECT_EQ(cell_at(9, 4), 0x2190);
    EXPECT_EQ(cell_at(21, 4), 0x2110);
    EXPECT_EQ(cell_at(22, 4), 0x2190);
}

TEST_F(TextCells, FrameAtTheScreenSidesStaysOnTheScreen) {
    text_putc(78, 10, 0x889F, 0xE1);
    // Rows follow each other in memory, so the cell before column 0 of row 10 is column 79 of row
    // 9, and the cell after column 79 of row 12 is column 0 of row 13. Clearing cut kanji beside
    // the frame must not reach either one.
    text_frame(0, 10, 79, 12, 0x41, 0xE1, 0);
    EXPECT_EQ(cell_at(79, 10), 0x99);
    EXPECT_EQ(cell_at(79, 9), kMark);  // no cell before column 0 or after 79 is touched
    EXPECT_EQ(cell_at(0, 11), 0x20);
    EXPECT_EQ(cell_at(0, 13), kMark);
}

TEST_F(TextCells, ScrollUpMovesTheWindowRows) {
    // Each row carries its own number in character and attribute, so a cell read after the scroll
    // tells which row it came from.
    for (int row = 0; row < 25; ++row) text_fill(0, row, 79, row, uint16_t(0x30 + row), uint16_t(row));
    text_window(0, 1, 79, 23);
    text_scroll_up(0x20, 0xE1);
    for (int row = 1; row <= 22; ++row)
        for (int col : {0, 40, 79}) {
            EXPECT_EQ(cell_at(col, row), 0x30 + row + 1) << row;
            EXPECT_EQ(attr_at(col, row), row + 1) << row;
        }
    // The last window row has no row below it to copy and takes the fill character and attribute.
    // Rows 0 and 24 lie outside the window and stay.
    EXPECT_EQ(cell_at(0, 23), 0x20);
    EXPECT_EQ(attr_at(79, 23), 0xE1);
    EXPECT_EQ(cell_at(5, 0), 0x30);
    EXPECT_EQ(cell_at(5, 24), 0x30 + 24);
}

TEST_F(TextCells, ScrollLeftMovesTheWindowColumns) {
    // Here the column number is the pattern: column 11 holds 10Bh, which has to turn up in column
    // 10 after the scroll.
    for (int col = 0; col < 80; ++col) text_fill(col, 0, col, 24, uint16_t(0x100 + col), uint16_t(col));
    text_window(10, 2, 12, 3);
    text_scroll_left(0x20, 0x05);
    for (int row = 2; row <= 3; ++row) {
        EXPECT_EQ(cell_at(10, row), 0x10B);
        EXPECT_EQ(cell_at(11, row), 0x10C);
        EXPECT_EQ(attr_at(11, row), 12);
        EXPECT_EQ(cell_at(12, row), 0x20);
        EXPECT_EQ(attr_at(12, row), 0x05);
        EXPECT_EQ(cell_at(9, row), 0x109);
        EXPECT_EQ(cell_at(13, row), 0x10D);
    }
    EXPECT_EQ(cell_at(10, 1), 0x10A);
    EXPECT_EQ(cell_at(12, 4), 0x10C);
}

TEST_F(TextCells, ScrollBandRegisters) {
    text_scroll_region(0, 22);
    // The registers count one higher than the arguments, so region 0 to 22 reads as rows 1 to 23.
    EXPECT_EQ(machine.text_gdc().band_first_row(), 1);
    EXPECT_EQ(machine.text_gdc().band_last_row(), 23);
    // Sets a line offset for text_scroll_reset to clear. With 24 in the byte at 0:0712h, the reset
    // must also move the band's last row from 23 to 24.
    machine.out(0x76, 7);
    pokeb(0, 0x0712, 24);
    text_scroll_reset();
    EXPECT_EQ(machine.text_gdc().line_offset(), 0);
    EXPECT_EQ(machine.text_gdc().band_last_row(), 24);
}

}  // namespace
