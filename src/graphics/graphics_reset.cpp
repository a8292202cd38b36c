/*
 * Returns the variables shared by the graphics code to their start values. The bank's blocks are
 * not freed, only their segments forgotten, and the zeroed palette is not sent to the hardware
 * from here.
 */
#include "graphics/graphics_reset.h"

#include <cstring>

#include "graphics/font_bank.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"

void graphics_reset() {
    font_bank = FontBank{};
    std::memset(current_palette, 0, sizeof current_palette);
    palette_tone = TONE_NORMAL;
    std::memset(pattern_size, 0, sizeof pattern_size);
    std::memset(pattern_segment, 0, sizeof pattern_segment);
    pattern_count = 0;
    ++pattern_bank_version;  // whatever was made from the old bank is stale
    screen_geometry = SCREEN_GEOMETRY_640X400;
    clip_rect = FULL_PAGE_CLIP;
    screen_save_handle = 0;
    saved_pages = 0;
    vsync_reset();
}
