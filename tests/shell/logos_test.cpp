/*
 * Draws the same polygon ring at full height and again with line_shift at 1, then compares the
 * rows and columns of dots read back from video memory, expecting half the height and the same
 * width.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dos/dos_machine.h"
#include "graphics/video.h"
#include "machine/machine.h"
#include "shell/game_reset.h"
#include "shell/logos.h"

namespace {

// Starts inverted, so the first dot found sets all four edges.
struct Extent {
    int top = 400, bottom = -1, left = 640, right = -1;
};

// Rows and columns of page 0 that hold any dot.
Extent drawn_extent(pc98::Machine& m) {
    Extent e;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            bool set = false;
            // x = 10 is byte 1, bit 5 of its row; a dot in any of the four planes counts.
            for (int k = 0; k < 4; ++k) set |= (m.vram().plane(0, k)[y * 80 + x / 8] >> (7 - x % 8)) & 1;
            if (!set) continue;
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
        }
    return e;
}

TEST(PolygonRing, VerticalShiftHalvesTheRingsHeightOnly) {
    pc98::DosMachine machine;
    game_reset();
    graphics_setup();
    LogoShape shapes[LOGO_SHAPES];
    for (int i = 0; i < LOGO_SHAPES; ++i) shapes[i] = LogoShape{uint8_t(i % 12 + 1), uint8_t(i % 4 + 3)};
    const int cy = clip_rect.top + clip_rect.height / 2;

    polygon_ring_draw(shapes, 40);
    const Extent full = drawn_extent(machine);
    // Without the clear the taller first ring would be measured again.
    page_clear();
    screen_geometry.line_shift = 1;
    polygon_ring_draw(shapes, 40);
    screen_geometry.line_shift = 0;
    const Extent half = drawn_extent(machine);

    // Radius 100 plus the polygons' 16: about 116 lines each way, or 58.
    EXPECT_NEAR(cy - full.top, 116, 3);
    EXPECT_NEAR(full.bottom - cy, 116, 3);
    EXPECT_NEAR(cy - half.top, (cy - full.top) / 2, 2);
    EXPECT_NEAR(half.bottom - cy, (full.bottom - cy) / 2, 2);
    EXPECT_EQ(half.left, full.left);
    EXPECT_EQ(half.right, full.right);
}

}  // namespace
