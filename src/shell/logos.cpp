/*
 * Plays the two start-up logos, a tiled still picture faded in and out and then an animation
 * flipped between two pages. Both load their patterns behind the ones already there, starting at
 * pattern_count, and free them before they return. The animation passes polygon_ring_draw the
 * frame number, from which it works out every position, so the ring keeps no state of its own.
 */
#include "shell/logos.h"

#include <algorithm>

#include "files/result_codes.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/primitives.h"
#include "graphics/sprites.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "race/car_motion.h"
#include "shell/menu_screen.h"

// A full turn is 256 steps, so the pentagon's angles are 51 apart; unused places are 0.
const uint8_t POLY_VERTEX_ANGLES[4][6] = {
    {0, 85, 170},
    {0, 64, 128, 192},
    {0, 51, 102, 153, 204},
    {0, 43, 85, 128, 171, 213},
};

namespace {

constexpr uint8_t COLOUR_PANEL = 15;
constexpr int LOGO_HOLD_TICKS = TICKS_PER_SECOND;
constexpr int PANEL_HALF_WIDTH = 120;
constexpr int PANEL_HALF_HEIGHT = 120;
constexpr int PANEL_CORNER = 12;
constexpr int CURTAIN_FULL = 116;
constexpr int OPENING_END = 240;
constexpr int RING_RADIUS_MAX = 100;
constexpr int POLYGON_RADIUS = 16;

int centre_x() { return clip_rect.left + clip_rect.width / 2; }
int centre_y() { return clip_rect.top + clip_rect.height / 2; }

int sine(int angle) { return SINE_TABLE[angle & 0xFF]; }

}  // namespace

int16_t logo2p_sequence() {
    const int base = pattern_count;
    if (pattern_file_load("logo2p.bft") < 0) return ERR_FILE_MISSING;
    // Tone 0 keeps the screen black while the picture is put together.
    palette_tone = 0;
    palette_apply();
    palette_apply();
    charger_set_colour(CHARGER_RMW, uint8_t(COLOUR_WHITE));
    column_box_fill(0, 0, 79, 399);
    charger_off();
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c) {
            // Tiles are numbered row by row: row 2, column 3 is base + 23 and goes to 256, 184.
            const int n = base + 10 * r + c;
            sprite_put8(160 + 32 * c, 120 + 32 * r, n);
            pattern_free(uint16_t(n));
        }
    fade_in_from_black(2);
    for (int i = 0; i < LOGO_HOLD_TICKS; ++i) vsync_wait();
    fade_out_to_black(2);
    // The page is emptied before the tone returns to 100, or the picture would show again.
    page_clear();
    palette_tone = 100;
    palette_apply();
    return 0;
}

void polygon_ring_draw(const LogoShape* shapes, int k) {
    const int cx = centre_x();
    const int cy = centre_y();
    const int shift = screen_geometry.line_shift;
    // The ring grows by 3 dots a frame and reaches its full 100 in frame 34.
    const int radius = std::min(3 * k, RING_RADIUS_MAX);
    const int spin = 4 * (k % 64);
    for (int j = 0; j < LOGO_SHAPES; ++j) {
        // The mask wraps negative angles: polygon 0 in frame 10 stands at -20, which is 236.
        const int a = ((256 * j) / 12 - 2 * k) & 0xFF;
        const int px = cx + ((sine(a) * radius) >> 8);
        // A display of half the lines squeezes the ring vertically.
        const int py = cy + ((sine(a + 64) * radius) >> (8 + shift));
        const int n = shapes[j].vertex_count;
        Point points[6];
        for (int i = 0; i < n; ++i) {
            const int b = (POLY_VERTEX_ANGLES[n - 3][i] + spin) & 0xFF;
            points[i].x = int16_t(px + int8_t((POLYGON_RADIUS * sine(b + 64)) >> 8));
            points[i].y = int16_t(py + int8_t((POLYGON_RADIUS * sine(b)) >> (8 + shift)));
        }
        charger_set_colour(CHARGER_RMW, shapes[j].colour);
        if (n == 3)
            triangle_fill(points);
        else
            convex_polygon_fill(points, n);
        charger_off();
    }
}

void library_logo_sequence() {
    const int base = pattern_count;
    if (pattern_file_load("vxlogo.bft") < 0) return;
    LogoShape shapes[LOGO_SHAPES];
    for (int i = 0; i < LOGO_SHAPES; ++i) shapes[i] = LogoShape{uint8_t(i % 12 + 1), uint8_t(i % 4 + 3)};
    for (int page = 0; page < 2; ++page) {
        draw_page_select(page);
        page_clear();
    }
    palette_apply();
    const int cx = centre_x();
    const int cy = centre_y();
    const int h = PANEL_HALF_HEIGHT >> screen_geometry.line_shift;
    vsync_count = 0;
    int page = 0;
    for (int k = 0, w = 0; w < OPENING_END; ++k, w += 3) {
        draw_page_select(page);
        display_page_select(1 - page);
        charger_set_colour(CHARGER_RMW, COLOUR_PANEL);
        // The ring reaches at most 100 + 16 dots from the centre, inside the panel's 120, so
        // repainting the panel removes the ring left on this page two frames ago.
        round_box_fill(cx - PANEL_HALF_WIDTH, cy - h, cx + PANEL_HALF_WIDTH, cy + h, PANEL_CORNER);
        charger_off();
        for (int i = 0; i < 9; ++i) sprite_put_opaque8(cx - 64 + 16 * i, cy - 8, base + i);
        // The two boxes cover the name and draw apart by 3 dots a frame. They stop at 116 in frame
        // 39, within the panel's half width of 120; the frames from there to 79 only turn the
        // ring.
        const int m = std::min(w, CURTAIN_FULL);
        charger_set_colour(CHARGER_RMW, COLOUR_PANEL);
        box_fill(cx - PANEL_HALF_WIDTH, cy - 8, cx - m, cy + 8);
        box_fill(cx + m, cy - 8, cx + PANEL_HALF_WIDTH, cy + 8);
        charger_off();
        polygon_ring_draw(shapes, k);
        page = 1 - page;
        while (vsync_count < 2) vsync_wait();
        vsync_count = 0;
    }
    pattern_free_range(int16_t(base), int16_t(pattern_count));
}
