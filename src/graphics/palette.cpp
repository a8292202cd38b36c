/*
 * Keeps the palette at full strength in current_palette and scales it by palette_tone on its way
 * to the hardware. The fades only move the tone and call palette_apply again, so the stored
 * colours survive them.
 */
#include "graphics/palette.h"

#include <cstring>

#include "graphics/video.h"
#include "graphics/vsync.h"
#include "machine/bus.h"

namespace {
constexpr uint16_t PORT_PALETTE_INDEX = 0xA8;
constexpr uint16_t PORT_PALETTE_GREEN = 0xAA;
constexpr uint16_t PORT_PALETTE_RED = 0xAC;
constexpr uint16_t PORT_PALETTE_BLUE = 0xAE;
constexpr uint8_t MODE_8_COLOUR = 0x00;
constexpr uint8_t MODE_16_COLOUR = 0x01;

// One gun: the high nibble v scaled towards black (x = 0) or, mirrored,
// towards white (x = 15) by f percent.
uint8_t scaled_gun(uint8_t byte, int x, int f) {
    const int v = byte >> 4;
    // With v = 10, tone 50 (x = 0, f = 50) gives 5. Tone 150 (x = 15, f = 50) mirrors 10 to 5,
    // scales it to 2 and mirrors that back to 13.
    return uint8_t((((v ^ x) * f / 100) ^ x) & 0x0F);
}

void fade(int16_t start, int16_t step, int16_t end, int n) {
    palette_tone = start;
    vsync_wait();
    for (;;) {
        palette_apply();
        for (int i = 0; i < n; ++i) vsync_wait();
        palette_tone = int16_t(palette_tone + step);
        // Steps of 6 do not land on the end: from 0 the tones 0 to 96 are shown, then 102 passes
        // 100 and the loop stops. The exact end tone is set below.
        if (step > 0 ? palette_tone >= end : palette_tone <= end) break;
    }
    palette_tone = end;
    palette_apply();
}
}  // namespace

uint8_t current_palette[16][3];
int16_t palette_tone = TONE_NORMAL;

const uint8_t DEFAULT_PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
    {0x77, 0x77, 0x77}, {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0x00}, {0xAA, 0xAA, 0xAA},
};

void palette_apply() {
    int t = palette_tone;
    if (t < TONE_BLACK) t = TONE_BLACK;
    if (t > TONE_WHITE) t = TONE_WHITE;
    // Tone 100 falls in the first case with f = 100, which leaves each gun as stored. At 200, f is
    // 0 and the mirrored result is 15, full white.
    const int x = t <= TONE_NORMAL ? 0 : 15;
    const int f = t <= TONE_NORMAL ? t : TONE_WHITE - t;
    for (uint8_t i = 0; i < 16; ++i) {
        outportb(PORT_PALETTE_INDEX, i);
        outportb(PORT_PALETTE_RED, scaled_gun(current_palette[i][0], x, f));
        outportb(PORT_PALETTE_GREEN, scaled_gun(current_palette[i][1], x, f));
        outportb(PORT_PALETTE_BLUE, scaled_gun(current_palette[i][2], x, f));
    }
}

void palette_reset() {
    std::memcpy(current_palette, DEFAULT_PALETTE, sizeof current_palette);
    // The same four ports reach the digital palette in 8-colour mode and the analog one in
    // 16-colour mode, so the digital values must go out before the switch back and palette_apply
    // after it.
    outportb(PORT_MODE_FLIP_FLOP_2, MODE_8_COLOUR);
    // Identity digital palette: each register holds the 3-bit values of two
    // colour numbers.
    outportb(PORT_PALETTE_BLUE, 0x04);
    outportb(PORT_PALETTE_RED, 0x26);
    outportb(PORT_PALETTE_GREEN, 0x15);
    outportb(PORT_PALETTE_INDEX, 0x37);
    outportb(PORT_MODE_FLIP_FLOP_2, MODE_16_COLOUR);
    palette_tone = TONE_NORMAL;
    palette_apply();
}

void fade_in_from_black(int n) { fade(TONE_BLACK, FADE_STEP, TONE_NORMAL, n); }
void fade_out_to_black(int n) { fade(TONE_NORMAL, int16_t(-FADE_STEP), TONE_BLACK, n); }
void fade_in_from_white(int n) { fade(TONE_WHITE, int16_t(-FADE_STEP), TONE_NORMAL, n); }
void fade_out_to_white(int n) { fade(TONE_NORMAL, FADE_STEP, TONE_WHITE, n); }
