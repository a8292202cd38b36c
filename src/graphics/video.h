#pragma once
// The 640 x 400 16-colour graphics screen: two pages of four planes reached
// through the plane windows A800h, B000h, B800h, E000h of the draw page
// (port A6h), the display page (port A4h), the graphics charger (ports 7Ch,
// 7Eh), the graphic GDC's hardware scroll, the byte-column fills, and the
// saving of the start-up screen in expanded memory.
#include <cstdint>

// Set by graphics_mode_640x400.
struct ScreenGeometry {
    uint16_t vram_segment;  // window of plane 0: A800h
    uint16_t plane_words;   // words per visible plane: 16000
    uint16_t screen_lines;  // lines per page: 400
    uint8_t line_shift;     // vertical shift read by the logo code: 0
    uint8_t scroll_im;      // 40h or 0: IM bit in the high byte of the scroll line counts
};
extern ScreenGeometry screen_geometry;

// The visible area the clipped primitives work in; the full page here.
struct ClipRect {
    int16_t left;          // 0
    int16_t width;         // right - left: 639
    int16_t right;         // 639
    int16_t top;           // 0
    int16_t height;        // lowest visible line - top: 399
    uint16_t top_segment;  // segment of line `top` in the plane-0 window: A800h + top * 5
};
extern ClipRect clip_rect;

// Pages saved in expanded memory at start-up.
extern uint16_t screen_save_handle;  // EMS handle, 0 = nothing saved
extern uint8_t saved_pages;          // bit 0 page 0, bit 1 page 1

// The graphic GDC's status (read) and the CRT BIOS's interrupt.
constexpr uint16_t PORT_GDC_STATUS = 0xA0;
// The second mode flip-flop: the palette's 8/16-colour mode among others.
constexpr uint16_t PORT_MODE_FLIP_FLOP_2 = 0x6A;
constexpr uint8_t VECTOR_CRT_BIOS = 0x18;

// The plane windows, plane 0 to 3.
constexpr uint16_t VRAM_PLANE_SEGMENTS[4] = {0xA800, 0xB000, 0xB800, 0xE000};
constexpr uint16_t VRAM_PLANE0_SEGMENT = VRAM_PLANE_SEGMENTS[0];
constexpr uint16_t VRAM_LINE_BYTES = 80;
constexpr uint16_t VRAM_PAGE_BYTES = 32000;  // visible bytes of one plane

// The screen of graphics_mode_640x400 (the IM bit as the BIOS leaves it
// aside), and its clip rectangle: the full page.
constexpr ScreenGeometry SCREEN_GEOMETRY_640X400 = {VRAM_PLANE0_SEGMENT, 16000, 400, 0, 0};
constexpr ClipRect FULL_PAGE_CLIP = {0, 639, 639, 0, 399, VRAM_PLANE0_SEGMENT};

// The graphics charger: mode (port 7Ch) and the four tile bytes in plane
// order (port 7Eh).
constexpr uint16_t PORT_CHARGER_MODE = 0x7C;
constexpr uint16_t PORT_CHARGER_TILE = 0x7E;
// Mode bytes.
constexpr uint8_t CHARGER_OFF = 0x00;
constexpr uint8_t CHARGER_TDW = 0x80;  // tile write, all planes
constexpr uint8_t CHARGER_RMW = 0xC0;  // read-modify-write, all planes

// Checker byte of column_box_dither; alternate lines take its complement.
constexpr uint8_t DITHER_BYTE = 0x55;

void graphics_setup();
void graphics_mode_640x400();
void graphics_display_on();
void graphics_display_off();
void display_page_select(int page);
void draw_page_select(int page);

// All four planes of the draw page to colour 0; charger left off.
void page_clear();
// Copies the visible planes of page 1 - p into page p (only bit 0 of p is
// used); the draw page is left at p. 1 done, 0 no scratch block.
uint16_t page_copy_from_other(int page);

// Shows VRAM line `line` (0..399; 400 or more show the page from line 0 in
// the second scroll area) at the top of the screen.
void display_start_line(uint16_t line);
void gdc_put_param_word(uint16_t value);

// Mode byte to port 7Ch, then the four tiles of `colour` (tile k = FFh when
// bit k is set) to port 7Eh, interrupts disabled throughout.
void charger_set_colour(uint8_t mode, uint8_t colour);
void charger_off();

// Byte columns x1..x2 (0..79) of lines y1..y2, clipped vertically only,
// written with FFh / with the 55h-AAh checker.
void column_box_fill(int x1, int y1, int x2, int y2);
void column_box_dither(int x1, int y1, int x2, int y2);

// 1 saved / 1 all restored, else 0.
uint16_t screen_save_to_ems(uint16_t pages);
uint16_t screen_restore_from_ems();
