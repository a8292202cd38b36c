/*
 * Draws patterns made from a colour function and checks the planes they leave behind. Single draws
 * are compared pixel by pixel with a picture worked out in plain code; rows and blocks of squares
 * go to page 0 and are compared with the same squares put by a simpler routine on page 1. Port A6h
 * picks the page drawn into, so those tests switch it between the two drawings and set it back to
 * 0. Several tests free a pattern or make many others first, to show that a number's current
 * planes are the ones drawn.
 */
#include <vector>

#include "graphics/sprites.h"
#include "graphics_fixture.h"
#include "machine/graphics_charger.h"

namespace {
// A pattern w x h pixels whose colour at (x, y) comes from `colour`,
// registered with transparent colour t. Gives its number.
template <typename F>
int make_pattern(int w, int h, uint8_t t, F colour) {
    // b is the bytes in a row and s the bytes in one plane: 16 x 16 gives b = 2, s = 32 and an
    // area of 128 bytes for four planes. The width has to be a multiple of 8, since the division
    // drops a remainder.
    const int b = w / 8, s = b * h;
    const int32_t area = temp_alloc(uint32_t(4 * s));
    EXPECT_GE(area, 0);
    uint8_t* planes = far_ram(uint16_t(area), 0);
    // The loop below only ORs bits in, so the area has to start out as zeros.
    std::memset(planes, 0, size_t(4 * s));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = colour(x, y);
            // Plane k holds bit k of the colour, and the leftmost pixel is a byte's top bit.
            // Colour 5 at x = 10 sets 20h in byte 1 of its row, in planes 0 and 2.
            for (int k = 0; k < 4; ++k)
                if (c >> k & 1) planes[k * s + y * b + x / 8] |= uint8_t(0x80 >> (x & 7));
        }
    // The size word has the row's bytes in its high half and the height in its low half: 32 x 16
    // is 0410h. The plane area is freed right afterwards, before a test draws the pattern.
    const int16_t n = pattern_register(uint16_t(b << 8 | h), FarPtr{uint16_t(area), 0}, t);
    temp_free(uint16_t(area));
    return n;
}

// Colours 0..15 in a pattern that differs from row to row and column to column.
int busy(int x, int y) { return (x * 3 + y * 5 + x / 7) & 15; }
}  // namespace

class SpriteTest : public GraphicsTest {
protected:
    // Not 0, so that a transparent pixel copied as colour 0 can be told from one left alone.
    static constexpr int BACKGROUND = 9;
    // Page 0 as the picture the reference model gives: the pattern's
    // colour where it is opaque, the background elsewhere, rows past line
    // 399 at the top.
    void expect_drawn(int px, int py, int w, int h, uint8_t t, int (*colour)(int, int), bool opaque) {
        std::vector<int> want(640 * 400, BACKGROUND);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int c = colour(x, y);
                if (!opaque && c == t) continue;
                want[((py + y) % 400) * 640 + px + x] = c == t ? 0 : c;
            }
        // Every wrong pixel is counted, but only the first four are printed, so a picture that is
        // wrong all over does not flood the log.
        int wrong = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixel(0, x, y) != want[y * 640 + x] && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << pixel(0, x, y) << " want "
                                  << want[y * 640 + x];
        EXPECT_EQ(wrong, 0);
        // A drawing routine has to turn the charger off when done; left on, it would alter the
        // next plain write to the planes.
        EXPECT_EQ(machine.vram().charger().op(), pc98::GraphicsCharger::Op::Off);
    }
};

TEST_F(SpriteTest, TransparentDrawAtAnyShiftKeepsTheBackground) {
    struct Case {
        void (*put)(int, int, int);
        int x, y;
        // sprite_put8 rounds x down to a byte: 13 lands at 8. The other two routines land at the x
        // they are given.
        int drawn_x;  // x the pattern lands at
        int w, h;
    };
    const Case cases[] = {
        {sprite_put, 3, 10, 3, 32, 32},
        {sprite_put, 0, 0, 0, 32, 32},
        {sprite_put, 605, 368, 605, 32, 32},
        {sprite_put, 7, 200, 7, 16, 16},
        {sprite_put8, 13, 50, 8, 32, 32},
        {sprite_put8, 624, 384, 624, 16, 16},
        {sprite_put_wrap, 3, 390, 3, 32, 32},
        {sprite_put_wrap, 101, 0, 101, 32, 32},
        {sprite_put_wrap, 600, 399, 600, 16, 16},
        {sprite_put_wrap, 55, 368, 55, 32, 32},
        // Rows of 1, 3, 7 and 9 bytes.
        {sprite_put, 5, 20, 5, 8, 8},
        {sprite_put, 9, 60, 9, 24, 12},
        {sprite_put, 2, 100, 2, 56, 10},
        {sprite_put, 6, 150, 6, 72, 6},
        // Taller than the rows shifted at once.
        {sprite_put, 3, 100, 3, 64, 200},
        {sprite_put_wrap, 11, 300, 11, 64, 200},
    };
    for (const Case& c : cases) {
        // Each case starts with the graphics reset and the heap renewed, so it does not lean on
        // the patterns made for the case before.
        graphics_reset();
        renew_heap();
        const int n = make_pattern(c.w, c.h, 0, busy);
        fill_page(0, BACKGROUND);
        // A colour other than the background, so a write that strays to page 1 can be seen.
        fill_page(1, 2);
        c.put(c.x, c.y, n);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        expect_drawn(c.drawn_x, c.y, c.w, c.h, 0, busy, false);
        EXPECT_EQ(pixel(1, c.drawn_x + 1, c.y), 2);  // the other page untouched
    }
}

TEST_F(SpriteTest, ShiftedRowSpillsIntoAFifthByteOnly) {
    const int n = make_pattern(32, 32, 0, [](int, int) { return 15; });
    fill_page(0, 0);
    sprite_put(3, 0, n);
    // Row 0: byte 0 keeps pixels 0..2, bytes 1..3 full, byte 4 takes pixels 32..34.
    const uint8_t want[6] = {0x1F, 0xFF, 0xFF, 0xFF, 0xE0, 0x00};
    // Colour 15 has its bit set in all four planes, so the same six bytes are expected in each.
    // The sixth byte, still 0, shows that the spill ends after three pixels.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(plane_byte(0, k, i), want[i]) << k << " " << i;
}

TEST_F(SpriteTest, DrawAfterItsNumberGotOtherPlanesShowsTheNewPlanes) {
    // Shifted by 3 pixels, and not shifted.
    for (int x : {3, 8}) {
        // The number has to be handed out afresh for each x, so that the second pattern can take
        // over the number of the first.
        graphics_reset();
        renew_heap();
        SCOPED_TRACE(testing::Message() << "x " << x);
        const int n = make_pattern(32, 32, 0, [](int px, int py) { return (px + py) & 15; });
        fill_page(0, BACKGROUND);
        sprite_put(x, 10, n);
        ASSERT_EQ(pattern_free(uint16_t(n)), 0);
        // The rest of the test means something only if the freed number is given out again, hence
        // the assertion on n.
        ASSERT_EQ(make_pattern(32, 32, 0, busy), n);
        // Wipes the first picture, so that what is compared comes from the second draw alone.
        fill_page(0, BACKGROUND);
        sprite_put(x, 10, n);
        expect_drawn(x, 10, 32, 32, 0, busy, false);
    }
}

TEST_F(SpriteTest, APatternDrawnAgainAfterManyOthersIsItsOwnPicture) {
    // More patterns at more shifts than the drawing keeps made up, then the
    // first again at its first shift and at another.
    const int first = make_pattern(16, 16, 0, busy);
    std::vector<int> others;
    for (int i = 0; i < 20; ++i)
        others.push_back(make_pattern(16, 16, 0, [](int x, int y) { return (x + 2 * y) & 15; }));
    fill_page(0, BACKGROUND);
    sprite_put(8, 10, first);
    // x runs from 200 to 207, so each of the 20 patterns is drawn at all eight shifts, 160 pairs
    // of pattern and shift in all.
    for (int n : others)
        for (int shift = 0; shift < 8; ++shift) sprite_put(200 + shift, 100, n);
    // 8 repeats the shift drawn at the start; 11 is a shift of 3, at which the first pattern has
    // not been drawn yet.
    for (int x : {8, 11}) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        fill_page(0, BACKGROUND);
        sprite_put(x, 10, first);
        expect_drawn(x, 10, 16, 16, 0, busy, false);
    }
}

TEST_F(SpriteTest, TransparentColourFiveDrawsNothingWhereTheFileHadFive) {
    // Every place where x + y divides by 3 is colour 5, and a 5 that busy gives elsewhere becomes
    // 0. So exactly the chosen places are transparent, while colour 0 is opaque here and has to
    // cover the background.
    auto with_fives = [](int x, int y) { return (x + y) % 3 == 0 ? 5 : busy(x, y) == 5 ? 0 : busy(x, y); };
    const int n = make_pattern(16, 16, 5, with_fives);
    // Stored planes read colour 0 under transparent pixels.
    const uint8_t* block = far_ram(pattern_segment[n], 0);
    EXPECT_EQ(block[0] & 0x80, 0);  // pixel (0,0) is colour 5: mask 0
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(block[k * 32] & 0x80, 0) << k;
    fill_page(0, BACKGROUND);
    sprite_put(21, 40, n);
    // The colours of with_fives again; the plus sign turns the lambda into the plain function
    // pointer that expect_drawn takes.
    expect_drawn(
        21, 40, 16, 16, 5, +[](int x, int y) { return (x + y) % 3 == 0  ? 5
                                                      : busy(x, y) == 5 ? 0
                                                                        : busy(x, y); },
        false);
}

TEST_F(SpriteTest, OpaqueCopyOverwritesTransparentPixelsWithColourZero) {
    // Colour 5 fills alternate 4 x 4 squares, those where x and y differ in bit 2. The 5s that
    // busy gives in the others are transparent too, and are also expected as colour 0.
    auto holes = [](int x, int y) { return (x ^ y) & 4 ? 5 : busy(x, y); };
    const int n = make_pattern(16, 16, 5, holes);
    fill_page(0, BACKGROUND);
    sprite_put_opaque8(83, 16, n);  // lands at x = 80
    expect_drawn(
        80, 16, 16, 16, 5, +[](int x, int y) { return (x ^ y) & 4 ? 5 : busy(x, y); }, true);
}

TEST_F(SpriteTest, OpaqueRowIsTheSameAsItsPatternsPutOneByOne) {
    std::vector<int> squares;
    // Each square's colours depend on i, so squares put in the wrong order or place make the pages
    // differ.
    for (int i = 0; i < 40; ++i)
        squares.push_back(
            make_pattern(16, 16, 0, [i](int x, int y) { return (x * 7 + y * 3 + i * 5 + x * y / 9) & 15; }));
    const int wide = make_pattern(32, 16, 0, busy);
    struct Case {
        int x, y, step, count;
        bool with_wide;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 16, 40, false, "a band across the line"},
        {0, 384, 16, 40, false, "the page's last band"},
        {0, 123, 16, 40, false, "a band from any line"},
        {5, 40, 16, 40, false, "x inside a byte"},
        {16, 200, 16, 39, false, "one square short of the line"},
        {288, 96, 16, 3, false, "the three squares around a car"},
        {600, 394, 16, 3, false, "squares past the end of the plane"},
        {0, 60, 24, 26, false, "squares apart"},
        {0, 300, 16, 40, true, "a pattern of another size among them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> numbers = squares;
        // The wide pattern covers 32 pixels where the step is 16, so the next square overwrites
        // its right half; the pages agree only if the order from left to right is kept.
        if (c.with_wide) numbers[7] = wide;
        fill_page(0, BACKGROUND);
        fill_page(1, BACKGROUND);
        machine.out(0xA6, 0);
        sprite_put_opaque8_row(c.x, c.y, c.step, numbers.data(), c.count);
        machine.out(0xA6, 1);
        for (int i = 0; i < c.count; ++i) sprite_put_opaque8(c.x + c.step * i, c.y, numbers[size_t(i)]);
        machine.out(0xA6, 0);
        // Whole planes are compared, so bytes past the 32,000 visible ones have to agree as well.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(machine.vram().plane(0, k), machine.vram().plane(1, k), 32768), 0) << "plane " << k;
        // Two pages left blank would also be equal; this makes sure something was drawn.
        EXPECT_NE(pixel(0, c.x + 1, c.y + 1), BACKGROUND);
    }
}

TEST_F(SpriteTest, SquareBlocksAreTheirRowsPutOneByOne) {
    std::vector<int> squares;
    for (int i = 0; i < 32; ++i)
        squares.push_back(make_pattern(16, 16, 0, [i](int x, int y) { return (x * 5 + y * 3 + i * 7) & 15; }));
    const int wide = make_pattern(32, 16, 0, busy);
    struct Case {
        int x;
        std::vector<int> lines;
        int count;
        bool with_wide;
        const char* what;
    };
    const Case cases[] = {
        {288, {48, 64, 80}, 3, false, "the cells around a car"},
        {0, {384, 0, 16}, 2, false, "rows across the page's end, at the left edge"},
        {608, {192, 160, 176}, 2, false, "rows out of order at the right edge"},
        {600, {392, 8, 24}, 3, false, "squares across line ends and past the end of the plane"},
        {96, {100, 116, 132, 148}, 8, false, "the most rows of the most squares"},
        {96, {100, 116, 132, 148, 164}, 3, false, "more rows than go in one block"},
        {320, {240}, 1, false, "one square"},
        {160, {48, 64, 80}, 3, true, "a pattern of another size among them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Squares are numbered row after row, count to a line. The largest case takes 4 * 8 = 32,
        // which is all there are.
        std::vector<int> numbers(squares.begin(), squares.begin() + long(c.lines.size()) * c.count);
        // With three squares to a row, number 4 is the middle one of the second row, so it has
        // neighbours on all sides.
        if (c.with_wide) numbers[4] = wide;
        fill_page(0, BACKGROUND);
        fill_page(1, BACKGROUND);
        // Taken after the fills, because the two pages need not start from equal versions; only
        // the growth caused by drawing is compared below.
        std::vector<uint32_t> before[2];
        for (int page = 0; page < 2; ++page)
            for (int line = 0; line < pc98::GraphicsVram::kVersionLines; ++line)
                before[page].push_back(machine.vram().line_version(page, line));
        machine.out(0xA6, 0);
        sprite_put_square_blocks(c.x, c.lines.data(), int(c.lines.size()), numbers.data(), c.count);
        machine.out(0xA6, 1);
        for (size_t k = 0; k < c.lines.size(); ++k)
            sprite_put_opaque8_row(c.x, c.lines[k], 16, numbers.data() + k * size_t(c.count), c.count);
        machine.out(0xA6, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(machine.vram().plane(0, k), machine.vram().plane(1, k), 32768), 0) << "plane " << k;
        // The block routine has to raise each line's version by as much as the separate rows do,
        // not merely leave the same dots.
        for (int line = 0; line < pc98::GraphicsVram::kVersionLines; ++line)
            EXPECT_EQ(machine.vram().line_version(0, line) - before[0][size_t(line)],
                      machine.vram().line_version(1, line) - before[1][size_t(line)])
                << "line " << line;
        EXPECT_NE(pixel(0, c.x + 1, c.lines[0] + 1), BACKGROUND);
    }
}

TEST_F(SpriteTest, OpaqueRowAfterASquaresNumberGotOtherPlanesShowsTheNewPlanes) {
    std::vector<int> squares;
    for (int i = 0; i < 40; ++i)
        squares.push_back(make_pattern(16, 16, 0, [i](int x, int y) { return (x + y + i) & 15; }));
    fill_page(0, BACKGROUND);
    fill_page(1, BACKGROUND);
    machine.out(0xA6, 0);
    // The same list of numbers is drawn at the same place before and after the change, so nothing
    // in the arguments tells that the last square is a new one.
    sprite_put_opaque8_row(0, 32, 16, squares.data(), 40);
    // The last number freed and given again, to a square of other colours.
    ASSERT_EQ(pattern_free(uint16_t(squares.back())), 0);
    ASSERT_EQ(make_pattern(16, 16, 0, busy), squares.back());
    sprite_put_opaque8_row(0, 32, 16, squares.data(), 40);
    machine.out(0xA6, 1);
    for (int i = 0; i < 40; ++i) sprite_put_opaque8(16 * i, 32, squares[size_t(i)]);
    machine.out(0xA6, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(machine.vram().plane(0, k), machine.vram().plane(1, k), 32768), 0) << "plane " << k;
}

TEST_F(SpriteTest, GlyphInColourZeroLeavesTheRestOfTheBox) {
    // A 16 x 16 one-bit glyph table with glyph 'A' a frame of one dot.
    const uint16_t table = mem_alloc_para(256 * 2);
    ASSERT_NE(table, 0);
    font_bank = FontBank{table, 0x0210, 2};
    uint8_t* glyph = far_ram(uint16_t(table + 'A' * 2), 0);
    for (int r = 0; r < 16; ++r) {
        glyph[r * 2] = r == 0 || r == 15 ? 0xFF : 0x80;
        glyph[r * 2 + 1] = r == 0 || r == 15 ? 0xFF : 0x01;
    }
    // Colour 0 sets no plane bits, so its dots show only if the planes are cleared under them; 12
    // is an ordinary colour for comparison.
    for (const int colour : {0, 12}) {
        fill_page(0, BACKGROUND);
        glyph_put(37, 100, 'A', colour);
        int wrong = 0;
        // The glyph covers x 37..52 and y 100..115; the wider window also catches dots spilled
        // around it.
        for (int y = 90; y < 130; ++y)
            for (int x = 20; x < 70; ++x) {
                const int gx = x - 37, gy = y - 100;
                const bool dot =
                    gx >= 0 && gx < 16 && gy >= 0 && gy < 16 && (gy == 0 || gy == 15 || gx == 0 || gx == 15);
                wrong += pixel(0, x, y) != (dot ? colour : BACKGROUND);
            }
        EXPECT_EQ(wrong, 0) << colour;
        EXPECT_EQ(machine.vram().charger().op(), pc98::GraphicsCharger::Op::Off);
    }
}
