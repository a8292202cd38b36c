/*
 * Checks the routines that work on whole pages and on the display: clearing, box fills, scrolling,
 * page copies and saving to expanded memory. Known colours or bytes are put in the planes, a
 * routine is called, and the planes, the GDC's scroll areas or the charger are read back. Box
 * fills take their colour from the charger, so those tests set it first and turn it off before
 * reading. The plain fixture has no expanded memory; EmsVideoTest supplies it for the saves that
 * should succeed.
 */
#include "graphics_fixture.h"
#include "machine/graphic_gdc.h"
#include "machine/graphics_charger.h"

#include <algorithm>
#include <vector>

using VideoTest = GraphicsTest;

TEST_F(VideoTest, PageClearTouchesOnlyTheDrawPageAndLeavesTheChargerOff) {
    fill_page(0, 9);
    fill_page(1, 6);
    draw_page_select(1);
    page_clear();
    // 0 and 31999 are the first and last visible bytes of a plane, 80 bytes times 400 lines.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(plane_byte(1, k, 0), 0);
        EXPECT_EQ(plane_byte(1, k, 31999), 0);
    }
    EXPECT_EQ(pixel(0, 320, 200), 9);
    EXPECT_EQ(machine.vram().charger().op(), pc98::GraphicsCharger::Op::Off);
}

TEST_F(VideoTest, ColumnBoxFillPaintsTheChargerColourInClippedLines) {
    struct Case {
        int x1, y1, x2, y2;
        int first_line, last_line;  // -1: nothing drawn
    };
    const Case cases[] = {
        {0, 0, 79, 399, 0, 399}, {3, -10, 5, 20, 0, 20},   {10, 390, 12, 500, 390, 399},
        {5, 30, 4, 40, -1, -1},  {0, 420, 1, 500, -1, -1}, {0, 50, 0, 40, -1, -1},
    };
    for (const Case& c : cases) {
        fill_page(0, 0);
        charger_set_colour(CHARGER_RMW, 0x0B);
        column_box_fill(c.x1, c.y1, c.x2, c.y2);
        charger_off();
        for (int y = 0; y < 400; ++y)
            for (int col = 0; col < 80; ++col) {
                // One pixel stands for each column, its rightmost. With both lines at -1 no y can
                // be inside, so the whole page has to stay 0.
                const bool inside = y >= c.first_line && y <= c.last_line && col >= c.x1 && col <= c.x2;
                ASSERT_EQ(pixel(0, col * 8 + 7, y), inside ? 0x0B : 0) << c.x1 << "," << c.y1 << " line " << y;
            }
    }
}

TEST_F(VideoTest, ColumnBoxDitherChecksByTheLowestArgumentLine) {
    struct Case {
        int y1, y2;
        uint8_t first_line_byte;  // byte on line y1
    };
    // 10..13 with y2 odd: 13 gets AAh, 12 55h, 11 AAh, 10 55h. Clipped at
    // 399 with y2 = 500 (even): 399 gets 55h, so odd lines are 55h there.
    const Case cases[] = {{10, 13, 0x55}, {396, 500, 0xAA}, {-3, 2, 0x55}};
    for (const Case& c : cases) {
        fill_page(0, 0);
        charger_set_colour(CHARGER_RMW, 1);
        column_box_dither(2, c.y1, 3, c.y2);
        charger_off();
        const int first = std::max(c.y1, 0), last = std::min(c.y2, 399);
        for (int y = first; y <= last; ++y) {
            const uint8_t want = (y - first) % 2 ? uint8_t(~c.first_line_byte) : c.first_line_byte;
            EXPECT_EQ(plane_byte(0, 0, y * 80 + 2), want) << y;
            EXPECT_EQ(plane_byte(0, 0, y * 80 + 3), want) << y;
            // Colour 1 has only plane 0's bit, so plane 1 stays empty.
            EXPECT_EQ(plane_byte(0, 1, y * 80 + 2), 0) << y;
        }
        if (first > 0) {
            EXPECT_EQ(plane_byte(0, 0, (first - 1) * 80 + 2), 0);
        }
        if (last < 399) {
            EXPECT_EQ(plane_byte(0, 0, (last + 1) * 80 + 2), 0);
        }
    }
}

TEST_F(VideoTest, DisplayStartLineSetsTheTwoScrollAreas) {
    struct Case {
        uint16_t line;
        uint32_t start1;
        uint16_t lines1, lines2;
    };
    // The first area runs from the start line to the page's end and the second goes on from the
    // top, so the two always add up to 400 lines. A line is 40 words: 399 starts at 15960 with 1
    // line, and 399 follow. Lines above 400 are treated as 400.
    const Case cases[] = {
        {0, 0, 400, 0}, {1, 40, 399, 1}, {399, 399 * 40, 1, 399}, {400, 16000, 0, 400}, {65535, 16000, 0, 400}};
    for (const Case& c : cases) {
        display_start_line(c.line);
        const auto& a1 = machine.gdc().area(0);
        const auto& a2 = machine.gdc().area(1);
        EXPECT_EQ(a1.start, c.start1) << c.line;
        EXPECT_EQ(a1.lines, c.lines1) << c.line;
        EXPECT_EQ(a2.start, 0u) << c.line;
        EXPECT_EQ(a2.lines, c.lines2) << c.line;
    }
}

TEST_F(VideoTest, DisplayStartLineCarriesTheImBitWhenTheBiosAsksForIt) {
    // The BIOS byte is set before the mode call, which then leaves 40h in scroll_im; the later
    // scroll has to pass the bit on to both areas.
    pokeb(0, 0x054D, 0x04);
    graphics_mode_640x400();
    EXPECT_EQ(screen_geometry.scroll_im, 0x40);
    display_start_line(100);
    EXPECT_TRUE(machine.gdc().area(0).im);
    EXPECT_TRUE(machine.gdc().area(1).im);
    EXPECT_EQ(machine.gdc().area(0).lines, 300);
}

TEST_F(VideoTest, PageCopyFromOtherCopiesTheVisiblePart) {
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 32768; ++i) {
            // The bytes depend on the plane, so swapped planes would show, and EEh marks what the
            // copy must not reach, from byte 32000 on.
            machine.vram().plane(0, k)[i] = uint8_t(i * 7 + k);
            machine.vram().plane(1, k)[i] = 0xEE;
        }
    ASSERT_EQ(page_copy_from_other(1), 1);
    EXPECT_EQ(machine.vram().draw_page(), 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::memcmp(machine.vram().plane(0, k), machine.vram().plane(1, k), 32000), 0) << k;
        EXPECT_EQ(plane_byte(1, k, 32000), 0xEE);
        EXPECT_EQ(plane_byte(1, k, 32767), 0xEE);
    }
}

TEST_F(VideoTest, PageCopyWithoutScratchMemoryCopiesNothing) {
    // Use up the heap's middle so that no 32,000-byte work area is left.
    while (mem_alloc(16000)) {}
    draw_page_select(0);
    fill_page(0, 3);
    EXPECT_EQ(page_copy_from_other(1), 0);
    // A failed copy has to leave the draw page as it was and page 1 still blank.
    EXPECT_EQ(machine.vram().draw_page(), 0);
    EXPECT_EQ(pixel(1, 0, 0), 0);
}

TEST_F(VideoTest, WithoutExpandedMemoryNothingIsSavedOrRestored) {
    fill_page(0, 5);
    EXPECT_EQ(screen_save_to_ems(3), 0);
    EXPECT_EQ(screen_restore_from_ems(), 0);
    EXPECT_EQ(pixel(0, 100, 100), 5);
}

TEST_F(VideoTest, GraphicsSetupClearsPageZeroAndResetsThePalette) {
    fill_page(0, 7);
    fill_page(1, 7);
    // Page 1 is the draw page on entry, so setup has to choose page 0 itself; page 1 keeps its 7.
    draw_page_select(1);
    graphics_setup();
    EXPECT_EQ(pixel(0, 639, 399), 0);
    EXPECT_EQ(pixel(1, 0, 0), 7);
    EXPECT_EQ(machine.vram().display_page(), 0);
    EXPECT_EQ(machine.vram().draw_page(), 0);
    EXPECT_TRUE(machine.gdc().display_enabled());
    EXPECT_EQ(palette_tone, TONE_NORMAL);
}

class EmsVideoTest : public GraphicsTest {
protected:
    static pc98::DosMachineConfig with_ems() {
        pc98::DosMachineConfig c;
        c.ems_kb = 512;
        return c;
    }
    EmsVideoTest() : GraphicsTest(with_ems()) {}
};

TEST_F(EmsVideoTest, SavedPagesComeBackExactly) {
    std::vector<uint8_t> want;
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 32768; ++i) {
                // i * 13 alone repeats every 256 bytes. Adding i >> 9 makes the two 16 KB halves
                // of a plane differ, and the k and p terms tell planes and pages apart, so a block
                // restored to the wrong place is noticed.
                machine.vram().plane(p, k)[i] = uint8_t((i * 13) ^ (k * 0x35) ^ (p * 0x5A) ^ (i >> 9));
                want.push_back(machine.vram().plane(p, k)[i]);
            }
    ASSERT_EQ(screen_save_to_ems(3), 1);
    EXPECT_NE(screen_save_handle, 0);
    charger_off();
    fill_page(0, 0x0F);
    fill_page(1, 0x0A);
    ASSERT_EQ(screen_restore_from_ems(), 1);
    EXPECT_EQ(screen_save_handle, 0);
    EXPECT_EQ(machine.vram().draw_page(), 0);
    EXPECT_EQ(machine.vram().charger().op(), pc98::GraphicsCharger::Op::Off);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(machine.vram().plane(p, k), &want[(p * 4 + k) * 32768], 32768), 0) << p << k;
    // The first restore gave up the saved copy and its handle, so a second has nothing to bring
    // back.
    EXPECT_EQ(screen_restore_from_ems(), 0);
}

TEST_F(EmsVideoTest, OnePageSavedLeavesTheOtherAlone) {
    fill_page(1, 0x0C);
    // The argument has one bit for each page: 2 saves page 1 alone, 3 saves both.
    ASSERT_EQ(screen_save_to_ems(2), 1);
    EXPECT_EQ(screen_save_to_ems(1), 0);  // already holding a save
    charger_off();
    fill_page(0, 0x03);
    fill_page(1, 0x05);
    ASSERT_EQ(screen_restore_from_ems(), 1);
    EXPECT_EQ(pixel(1, 17, 33), 0x0C);
    EXPECT_EQ(pixel(0, 17, 33), 0x03);
}
