#pragma once
// The game's 256-glyph 16 x 16 font: the user-defined characters of the
// character generator (JIS rows 76h/77h), the loaders of the in-memory
// FontBank (graphics/font_bank.h), and text drawn from the character
// generator onto the graphics planes.
#include <cstdint>

#include "graphics/font_bank.h"
#include "graphics/patterns.h"
#include "machine/bus.h"

// One glyph as the character generator gives it: 16 rows, left byte then
// right byte, bit 7 the leftmost dot. One-bit BFNT glyphs have this layout.
struct CgGlyph {
    uint8_t row[16][2];
};
static_assert(sizeof(CgGlyph) == 32);

constexpr uint16_t CG_SAVE_BYTES = 8192;  // 256 glyphs of 32 bytes

// Segment of the saved user-defined characters, 0 when none is saved.
extern uint16_t cg_save_block;

// Saved user-defined characters (1 done, 0 not).
int cg_save();
int cg_restore();
void cg_read_all(FarPtr dst);
void cg_write_all(FarPtr src);
void cg_read_glyph(uint16_t code, FarPtr dst);
void cg_read_glyph(uint16_t code, CgGlyph& dst);

// Font loaders. cg_load_font: 1 on success, 0 on failure. font_bank_load: 0
// or a negative code (-2 open, -8 memory, -13 format or read, -DOS error
// when the header cannot be read).
int cg_load_font(const char* path);
int16_t font_bank_load(const char* path);

// Text on the graphics planes through the charger, colour 0-15.
void gtext_put_user(int x, int y, int advance, const char* s, uint16_t colour);
// gtext_put_user reading each glyph byte through the ports and writing it
// with its own store: the reference the block path is held to.
void gtext_put_user_bytewise(int x, int y, int advance, const char* s, uint16_t colour);
void gtext_put_kanji(int x, int y, int advance, const char* sjis, uint16_t colour);
