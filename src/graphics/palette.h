#pragma once
// The program's 16-colour palette, shown through the analog palette (ports
// A8h index, AAh green, ACh red, AEh blue; 4-bit guns) scaled by one
// brightness value, and the fades built from tone steps on the vsync clock.
#include <cstdint>

// 16 entries of red, green, blue; only the high nibbles reach the hardware.
extern uint8_t current_palette[16][3];
// 0 black, 100 the palette as stored, 200 white; clamped when applied.
extern int16_t palette_tone;
extern const uint8_t DEFAULT_PALETTE[16][3];

constexpr int16_t TONE_BLACK = 0;
constexpr int16_t TONE_NORMAL = 100;
constexpr int16_t TONE_WHITE = 200;
constexpr int16_t FADE_STEP = 6;

void palette_apply();
// Default palette, identity digital palette, 16-colour mode, tone 100, applied.
void palette_reset();

// n ticks per tone step (none when n <= 0); each fade lasts 1 + 17 n ticks.
void fade_in_from_black(int n);
void fade_out_to_black(int n);
void fade_in_from_white(int n);
void fade_out_to_white(int n);
