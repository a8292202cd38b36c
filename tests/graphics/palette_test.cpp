/*
 * Checks how the stored palette reaches the hardware. palette_tone scales current_palette on its
 * way to the analog guns in palette_apply, and the fades move the tone while machine ticks pass.
 * The tests compare the guns, the tone left at the end and the ticks spent; the last one samples a
 * gun inside the retrace interrupt.
 */
#include "graphics_fixture.h"
#include "machine/analog_palette.h"

using PaletteTest = GraphicsTest;

TEST_F(PaletteTest, ToneScalesEveryGunTowardsBlackOrWhite) {
    struct Case {
        int16_t tone;
        uint8_t byte;  // stored gun value
        uint8_t gun;   // 4-bit value the hardware gets
    };
    const Case cases[] = {
        {0, 0xF0, 0},    {0, 0x70, 0},    {50, 0xF0, 7},   {50, 0x9F, 4},   {100, 0xA5, 10},
        {100, 0x3C, 3},  {150, 0x00, 8},  {150, 0xF0, 15}, {150, 0x80, 12}, {200, 0x00, 15},
        {200, 0x60, 15}, {250, 0x00, 15}, {-5, 0xF0, 0},   {99, 0xF0, 14},  {101, 0x00, 1},
    };
    palette_reset();  // 16-colour mode: the ports reach the analog guns
    for (const Case& c : cases) {
        for (int i = 0; i < 16; ++i) {
            current_palette[i][0] = c.byte;                  // red
            // The XOR turns gun value n into 15 - n, so green differs from red and blue and a
            // mix-up between the guns shows.
            current_palette[i][1] = uint8_t(c.byte ^ 0xF0);  // green: the mirrored value
            current_palette[i][2] = c.byte;                  // blue
        }
        palette_tone = c.tone;
        palette_apply();
        const uint8_t mirrored = uint8_t(c.byte ^ 0xF0);
        // f is the percentage kept, clamped to 0..100. Above tone 100 the distance to 15 is scaled
        // instead: 80h at tone 150 has gun 8 and distance 7, 7 * 50 / 100 is 3, and 15 - 3 gives
        // 12. The division rounds down, so gun 9 at tone 50 gives 4.
        const int f = c.tone <= 100 ? std::max<int>(c.tone, 0) : 200 - std::min<int>(c.tone, 200);
        const int x = c.tone <= 100 ? 0 : 15;
        const int green = (((mirrored >> 4) ^ x) * f / 100) ^ x;
        for (int i = 0; i < 16; i += 5) {
            EXPECT_EQ(machine.palette().entry(i).red, c.gun) << c.tone << " " << int(c.byte);
            EXPECT_EQ(machine.palette().entry(i).blue, c.gun) << c.tone << " " << int(c.byte);
            EXPECT_EQ(machine.palette().entry(i).green, green) << c.tone;
        }
    }
}

TEST_F(PaletteTest, ResetLoadsTheDefaultPaletteInSixteenColourMode) {
    // Starts from a tone other than normal, so that the reset has something to put back.
    palette_tone = 0;
    palette_reset();
    EXPECT_EQ(palette_tone, TONE_NORMAL);
    EXPECT_TRUE(machine.palette().analog_mode());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(machine.palette().entry(i).red, DEFAULT_PALETTE[i][0] >> 4) << i;
        EXPECT_EQ(machine.palette().entry(i).green, DEFAULT_PALETTE[i][1] >> 4) << i;
        EXPECT_EQ(machine.palette().entry(i).blue, DEFAULT_PALETTE[i][2] >> 4) << i;
    }
    // The identity digital palette: colour c shows digital colour c.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(machine.palette().digital(c), c) << c;
}

TEST_F(PaletteTest, FadesLastOnePlusSeventeenStepsOfNTicks) {
    struct Case {
        void (*fade)(int);
        int n;
        int16_t end_tone;
    };
    const Case cases[] = {
        {fade_in_from_black, 2, 100}, {fade_out_to_black, 2, 0}, {fade_in_from_white, 2, 100},
        {fade_out_to_white, 3, 200},  {fade_out_to_black, 0, 0}, {fade_in_from_black, -1, 100},
    };
    palette_reset();
    for (const Case& c : cases) {
        const int64_t before = machine.tick();
        c.fade(c.n);
        // n = 2 takes 35 ticks and n = 3 takes 52; zero and negative n leave just the first tick.
        EXPECT_EQ(machine.tick() - before, 1 + 17 * std::max(c.n, 0)) << c.n;
        EXPECT_EQ(palette_tone, c.end_tone);
        const uint8_t white_or_black = c.end_tone == 200 ? 15 : c.end_tone == 0 ? 0 : DEFAULT_PALETTE[7][0] >> 4;
        EXPECT_EQ(machine.palette().entry(7).red, white_or_black);
        EXPECT_EQ(machine.palette().entry(0).green, c.end_tone == 200 ? 15 : 0);
    }
}

// The tones a fade shows, one per step, as seen by the retrace interrupt.
TEST_F(PaletteTest, FadeOutToWhiteShowsEighteenTones) {
    palette_reset();
    std::vector<int> seen;
    vsync_start();
    // The gun is read after vsync_handler has run, so a change made by that call is seen in the
    // same interrupt.
    const FarPtr counting = register_code([&](Regs& r) {
        vsync_handler(r);
        const int gun = machine.palette().entry(0).red;
        // Equal neighbours are stored once: tones 154 and 160 both give gun 9.
        if (seen.empty() || seen.back() != gun) seen.push_back(gun);
    });
    machine.set_vector(0x0A, counting);
    fade_out_to_white(1);
    vsync_end();
    // Colour 0 (black) goes 100, 106, ... 196, 200: guns 15 - 15 * (200 - t) / 100.
    std::vector<int> want;
    for (int t = 100; t < 200; t += 6) {
        const int g = 15 - 15 * (200 - t) / 100;
        if (want.empty() || want.back() != g) want.push_back(g);
    }
    // Tone 196 already gives 15, as 15 * 4 / 100 is 0, so the final 200 adds no entry.
    if (want.back() != 15) want.push_back(15);
    EXPECT_EQ(seen, want);
}
