// The composed picture: graphics through the scroll areas and the palette,
// the text layer's glyphs, attributes, two-cell characters and scroll band.
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_machine.h"
#include "host/display/compose.h"
#include "machine/analog_palette.h"
#include "machine/character_generator.h"
#include "machine/graphic_gdc.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

struct ComposeFixture : ::testing::Test {
    pc98::DosMachine m;
    std::vector<uint32_t> frame = std::vector<uint32_t>(kComposePixels, 0xDEADBEEF);

    ComposeFixture() {
        m.gdc().set_display_enabled(true);
        m.out(0x6A, 0x01);
        set_gun(0, 0, 0, 0);
    }
    void set_gun(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
        m.out(0xA8, i);
        m.out(0xAC, r);
        m.out(0xAA, g);
        m.out(0xAE, b);
    }
    static uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
        return uint32_t(r * 17) << 16 | uint32_t(g * 17) << 8 | uint32_t(b * 17);
    }
    // Colour number c at pixel (x, y) of a page, plane by plane.
    void put_pixel(int page, int x, int y, int c) {
        for (int p = 0; p < 4; ++p) {
            uint8_t& b = m.vram().plane(page, p)[y * 80 + x / 8];
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            b = (c >> p & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
        }
    }
    void put_cell(int col, int row, uint16_t code, uint8_t attr) {
        m.memory().write16(0xA000, uint16_t((row * 80 + col) * 2), code);
        m.memory().write8(0xA200, uint16_t((row * 80 + col) * 2), attr);
    }
    // What the library's display start line writes to the GDC.
    void display_start_line(unsigned line) {
        const unsigned l = line < 400 ? line : 400;
        m.out(0xA2, 0x70);
        for (unsigned w : {l * 40, (400 - l) << 4, 0u, l << 4}) {
            m.out(0xA0, uint8_t(w));
            m.out(0xA0, uint8_t(w >> 8));
        }
    }
    uint32_t px(int x, int y) const { return frame[size_t(y * kComposeWidth + x)]; }
    void compose() { compose_screen(m, frame.data()); }
    // The 8 x 16 dots of cell (col, row) against a glyph half: set dots in
    // `on`, clear ones in `off`.
    void expect_cell(int col, int row, const uint8_t* rows, uint32_t on, uint32_t off) {
        for (int r = 0; r < 16; ++r)
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(px(col * 8 + i, row * 16 + r), (rows[r] & (0x80 >> i)) ? on : off)
                    << "cell " << col << "," << row << " dot " << i << "," << r;
    }
};

TEST_F(ComposeFixture, GraphicsGoThroughThePaletteOfTheDisplayPage) {
    set_gun(5, 3, 10, 15);
    set_gun(12, 1, 2, 4);
    put_pixel(0, 17, 3, 5);
    put_pixel(1, 18, 3, 12);
    compose();
    EXPECT_EQ(px(17, 3), rgb(3, 10, 15));
    EXPECT_EQ(px(18, 3), 0u);
    m.out(0xA4, 1);
    compose();
    EXPECT_EQ(px(17, 3), 0u);
    EXPECT_EQ(px(18, 3), rgb(1, 2, 4));
    // 8-colour mode: planes 0-2 through the digital palette at full intensity.
    m.out(0x6A, 0x00);
    compose();
    EXPECT_EQ(px(18, 3), 0x00FF00u);  // colour 12: planes 0-2 give 4, green
    m.out(0xAE, 0x06);                // colour 0 shows 0, colour 4 shows 6 (green + red)
    compose();
    EXPECT_EQ(px(18, 3), 0xFFFF00u);
    m.gdc().set_display_enabled(false);
    compose();
    EXPECT_EQ(px(18, 3), 0u);
}

TEST_F(ComposeFixture, ScrollAreasShowThePageAsARing) {
    // Each line y of the page carries colour 1 + y % 15 at its pixel x = y % 640.
    for (int c = 1; c < 16; ++c) set_gun(uint8_t(c), uint8_t(c), uint8_t(15 - c), 1);
    for (int y = 0; y < 400; ++y) put_pixel(0, y % 640, y, 1 + y % 15);
    for (unsigned start : {0u, 1u, 200u, 399u, 400u, 1000u}) {
        SCOPED_TRACE(start);
        display_start_line(start);
        compose();
        const unsigned l = start < 400 ? start : 0;
        for (int y = 0; y < 400; ++y) {
            const int line = int((unsigned(y) + l) % 400);
            const int c = 1 + line % 15;
            ASSERT_EQ(px(line % 640, y), rgb(uint8_t(c), uint8_t(15 - c), 1)) << "screen row " << y;
            ASSERT_EQ(px((line + 1) % 640, y), 0u) << "screen row " << y;
        }
    }
}

TEST_F(ComposeFixture, TextAttributesShowColourReverseSecretAndLines) {
    set_gun(0, 0, 0, 8);  // the graphics behind the text: dark blue
    const uint32_t back = rgb(0, 0, 8);
    const uint8_t* glyph_a = m.cg().cell_rows('A');
    struct Case {
        uint8_t attr;
        uint32_t colour;
        bool shown, reverse, underline, vline;
    } const cases[] = {
        {0xE1, kWhite, true, false, false, false},   {0x41, 0xFF0000, true, false, false, false},
        {0x81, 0x00FF00, true, false, false, false}, {0x21, 0x0000FF, true, false, false, false},
        {0xC1, 0xFFFF00, true, false, false, false}, {0x01, 0x000000, true, false, false, false},
        {0x05, 0x000000, true, true, false, false},  {0xE0, kWhite, false, false, false, false},
        {0xE9, kWhite, true, false, true, false},    {0x31, 0x0000FF, true, false, false, true},
        {0x65, 0xFF00FF, true, true, false, false},
    };
    m.out(0x68, 0x00);
    for (int i = 0; i < int(std::size(cases)); ++i) put_cell(i * 2, 3, 'A', cases[i].attr);
    compose();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int(c.attr));
        uint8_t rows[16];
        for (int r = 0; r < 16; ++r) {
            uint8_t d = c.shown ? glyph_a[r] : 0;
            if (c.underline && r == 15) d = 0xFF;
            if (c.vline) d |= 0x80;
            rows[r] = c.reverse ? uint8_t(~d) : d;
        }
        expect_cell(i * 2, 3, rows, c.colour, back);
        // The blank cells between show the graphics.
        EXPECT_EQ(px(i * 16 + 12, 3 * 16 + 8), back);
    }
    // Simple-graphics mode: attribute bit 4 no longer draws the line.
    m.out(0x68, 0x01);
    compose();
    expect_cell(18, 3, glyph_a, 0x0000FF, back);
}

TEST_F(ComposeFixture, TwoCellCharactersShowTheirHalves) {
    // JIS 3021h as the text layer writes it, and user character 41h.
    put_cell(10, 5, 0x2110, 0xE1);
    put_cell(11, 5, 0x2190, 0xE1);
    uint8_t* user = m.cg().user_glyph(0x76, 0x41);
    for (int i = 0; i < 32; ++i) user[i] = uint8_t(i * 7 + 3);
    put_cell(20, 6, 0x4156, 0x41);
    put_cell(21, 6, 0xC156, 0x41);
    compose();
    const uint8_t* kanji = m.cg().glyph(0x30, 0x21);
    expect_cell(10, 5, kanji, kWhite, 0);
    expect_cell(11, 5, kanji + 16, kWhite, 0);
    expect_cell(20, 6, user, 0xFF0000, 0);
    expect_cell(21, 6, user + 16, 0xFF0000, 0);
}

TEST_F(ComposeFixture, SmoothScrollMovesOnlyTheBand) {
    // Rows 0-24 each hold a different letter in white.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) put_cell(col, row, uint16_t('A' + row), 0xE1);
    std::vector<uint32_t> still(frame.size());
    compose();
    still = frame;
    m.out(0x78, 0xFF);  // band rows 1-23
    m.out(0x7A, 22);
    m.out(0x76, 5);
    compose();
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; x += 3) {
            uint32_t want = still[size_t(y * 640 + x)];
            if (y >= 16 && y < 384) want = y + 5 < 384 ? still[size_t((y + 5) * 640 + x)] : 0u;
            ASSERT_EQ(px(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(ComposeFixture, BlinkingCellsGoDarkEvery32Retraces) {
    put_cell(0, 0, '#', 0xE3);
    put_cell(1, 0, '#', 0xE1);
    const uint8_t* g = m.cg().cell_rows('#');
    const uint8_t blank[16] = {};
    while (m.tick() < 0) m.idle();
    compose();
    expect_cell(0, 0, g, kWhite, 0);
    while (m.tick() < 32) m.idle();
    compose();
    expect_cell(0, 0, blank, kWhite, 0);
    expect_cell(1, 0, g, kWhite, 0);
    while (m.tick() < 64) m.idle();
    compose();
    expect_cell(0, 0, g, kWhite, 0);
}

}  // namespace
