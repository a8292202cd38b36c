/*
 * Sets up and drives the graphics screen through I/O ports, CRT BIOS calls and writes into the
 * plane window. graphics_setup runs the whole start-up sequence; the mode call in it also fills
 * screen_geometry and clip_rect, which clearing, scrolling and the box fills read afterwards. A
 * box fill first clips its lines, then hands them to one shared writer. The fills leave the
 * charger as they find it, so the mode and tiles set beforehand decide what their bytes do to the
 * planes.
 */
#include "graphics/video.h"

#include <iterator>

#include "graphics/palette.h"
#include "graphics/plane_window.h"
#include "machine/bus.h"
#include "machine/little_endian.h"

namespace {
constexpr uint8_t MODE_SETUP = 0x41;
constexpr uint16_t PORT_DISPLAY_PAGE = 0xA4;
constexpr uint16_t PORT_DRAW_PAGE = 0xA6;
constexpr uint16_t PORT_GDC_PARAM = 0xA0;  // write: parameters
constexpr uint16_t PORT_GDC_COMMAND = 0xA2;
constexpr uint8_t GDC_STATUS_FIFO_EMPTY = 0x04;
constexpr uint8_t GDC_SCROLL = 0x70;
constexpr uint16_t BIOS_CRT_FLAGS = 0x054D;  // bit 2: the GDC scroll counts carry IM
constexpr uint16_t LINE_WORDS = 40;
constexpr uint16_t SCREEN_LINES = SCREEN_GEOMETRY_640X400.screen_lines;

void crt_bios(uint16_t ax, uint16_t cx = 0) {
    Regs r;
    r.ax = ax;
    r.cx = cx;
    int86(VECTOR_CRT_BIOS, r);
}

// Clipped line range of a byte-column box, in lines from `top`; false when empty.
bool column_box_lines(int y1, int y2, int& r1, int& r2) {
    // Both ends are inclusive, as height is the last line's offset. On the full page 390..450
    // becomes 390..399, while 410..450 gives r1 = 410, r2 = 399 and so false.
    r1 = int16_t(y1 - clip_rect.top);
    if (r1 < 0) r1 = 0;
    r2 = int16_t(y2 - clip_rect.top);
    if (r2 > clip_rect.height) r2 = clip_rect.height;
    return r2 >= r1;
}

// Lines r2 up to r1 of columns x1..x2 below `top_segment`, line r written
// with first_data when (r2 - r) is even and with its complement otherwise.
// Lines no wider than a line never share a byte, so the two sets of
// alternate lines go as two blocks.
void column_box_write(int x1, int r1, int x2, int r2, uint8_t first_data, uint8_t flip) {
    PlaneWindow window(pc98::linear(clip_rect.top_segment, 0));
    const int n = x2 - x1 + 1;
    if (n <= VRAM_LINE_BYTES) {
        const uint16_t width = uint16_t(n);
        const auto start = [x1](int r) { return uint16_t(r * VRAM_LINE_BYTES + x1); };
        const int lines = r2 - r1 + 1;
        if (flip == 0) {
            window.fill_rows(start(r1), first_data, width, uint16_t(lines), VRAM_LINE_BYTES);
            return;
        }
        const uint16_t pair = uint16_t(2 * VRAM_LINE_BYTES);
        // Lines r2, r2 - 2, ... take first_data; r2 - 1, r2 - 3, ... its complement.
        const int even_top = r1 + ((r2 - r1) & 1);
        window.fill_rows(start(even_top), first_data, width, uint16_t((r2 - even_top) / 2 + 1), pair);
        if (lines > 1) {
            const int odd_top = even_top == r1 ? r1 + 1 : r1;
            window.fill_rows(start(odd_top), uint8_t(first_data ^ flip), width, uint16_t((r2 - 1 - odd_top) / 2 + 1),
                             pair);
        }
        return;
    }
    // Rows wider than 80 bytes run into the next line, so the order of writing decides which byte
    // stays: bottom line first, left to right.
    uint8_t data = first_data;
    for (int r = r2; r >= r1; --r) {
        const uint16_t start = uint16_t(r * VRAM_LINE_BYTES + x1);
        for (int i = 0; i < n; ++i) window.put(uint16_t(start + i), data);
        data ^= flip;
    }
}
}  // namespace

ScreenGeometry screen_geometry = SCREEN_GEOMETRY_640X400;
ClipRect clip_rect = FULL_PAGE_CLIP;
uint16_t screen_save_handle = 0;
uint8_t saved_pages = 0;

// The palette goes black before the mode is set and comes back only after the clearing. Page 0 is
// selected for drawing before page_clear, which works on the current draw page alone.
void graphics_setup() {
    outportb(PORT_MODE_FLIP_FLOP_2, MODE_SETUP);
    palette_tone = TONE_BLACK;
    palette_apply();
    display_page_select(0);
    draw_page_select(0);
    graphics_display_on();
    graphics_mode_640x400();
    page_clear();
    palette_reset();
}

void graphics_mode_640x400() {
    crt_bios(0x4200, 0xC000);
    screen_geometry = SCREEN_GEOMETRY_640X400;
    // Must follow the assignment above, which sets scroll_im to 0, and the BIOS call, after which
    // the flag is read.
    screen_geometry.scroll_im = (peekb(0, BIOS_CRT_FLAGS) & 0x04) ? 0x40 : 0x00;
    clip_rect = FULL_PAGE_CLIP;
}

void graphics_display_on() { crt_bios(0x4000); }
void graphics_display_off() { crt_bios(0x4100); }
void display_page_select(int page) { outportb(PORT_DISPLAY_PAGE, uint8_t(page)); }
void draw_page_select(int page) { outportb(PORT_DRAW_PAGE, uint8_t(page)); }

void page_clear() {
    // In this mode the charger writes its tiles, here zero, in place of the CPU's byte, so one
    // pass over plane 0's window clears all four planes.
    charger_load(CHARGER_TDW, 0x00);
    PlaneWindow window(pc98::linear(screen_geometry.vram_segment, 0));
    const uint32_t bytes = uint32_t(screen_geometry.plane_words) * 2;
    if (bytes <= 0xFFFF) {
        window.fill_rows(0, 0, uint16_t(bytes), 1, 0);
    } else {
        for (uint32_t i = 0; i < bytes; ++i) window.put(uint16_t(i), 0);
    }
    charger_mode(CHARGER_OFF);
}

void display_start_line(uint16_t line) {
    const uint16_t l = line < SCREEN_LINES ? line : SCREEN_LINES;
    while (!(inportb(PORT_GDC_STATUS) & GDC_STATUS_FIFO_EMPTY)) machine_idle();
    // The FIFO was found empty, so the command and its eight parameter bytes follow without
    // further waiting.
    outportb(PORT_GDC_COMMAND, GDC_SCROLL);
    const uint16_t im = uint16_t(screen_geometry.scroll_im << 8);
    // The two areas' words, each low byte first, in one block.
    const uint16_t words[] = {uint16_t(l * LINE_WORDS), uint16_t(((SCREEN_LINES - l) << 4) | im), 0,
                              uint16_t((l << 4) | im)};
    uint8_t params[2 * std::size(words)];
    for (size_t i = 0; i < std::size(words); ++i) little_endian::put16(params + 2 * i, words[i]);
    outportsb(PORT_GDC_PARAM, params, sizeof params);
}

void gdc_put_param_word(uint16_t value) {
    outportb(PORT_GDC_PARAM, uint8_t(value));
    outportb(PORT_GDC_PARAM, uint8_t(value >> 8));
}

void charger_set_colour(uint8_t mode, uint8_t colour) {
    const bool was = interrupts_enabled();
    disable();
    charger_mode(mode);
    // The port takes the tiles in plane order, so a handler using the charger in between would
    // upset the sequence. Colour 5 sends FFh, 00h, FFh, 00h.
    for (int k = 0; k < 4; ++k) outportb(PORT_CHARGER_TILE, (colour >> k) & 1 ? 0xFF : 0x00);
    if (was) enable();
}

void charger_off() { charger_mode(CHARGER_OFF); }

void column_box_fill(int x1, int y1, int x2, int y2) {
    int r1, r2;
    if (!column_box_lines(y1, y2, r1, r2) || x2 < x1) return;
    column_box_write(x1, r1, x2, r2, 0xFF, 0x00);
}

void column_box_dither(int x1, int y1, int x2, int y2) {
    int r1, r2;
    if (!column_box_lines(y1, y2, r1, r2) || x2 < x1) return;
    const uint8_t lowest = (y2 & 1) ? uint8_t(~DITHER_BYTE) : DITHER_BYTE;
    column_box_write(x1, r1, x2, r2, lowest, 0xFF);
}
