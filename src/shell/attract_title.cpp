// The attract title: the name scrolls through the black text layer as
// windows onto a course, two text cells per glyph dot.
#include "course/course_map.h"
#include "course/course_view.h"
#include "graphics/video.h"
#include "input/input.h"
#include "records/record_book.h"
#include "screen/pacer.h"
#include "shell/main_menu.h"
#include "shell/menu_screen.h"
#include "text/text_layer.h"
#include "text/user_font.h"

// Each character takes 16 dot columns of two ticks each, so every trailing space keeps the title
// going for another 32 ticks after the name.
const char ATTRACT_TEXT[28] = "ZOLTRAX                    ";
uint16_t attract_course = 0;

namespace {

constexpr int GLYPH_TOP_ROW = 5;
constexpr int16_t VIEW_BELOW_LINE = 100;

}  // namespace

int16_t attract_title() {
    const uint16_t present = course_maps_present();
    // Without a map the search below would never end. With only bit 3 set and attract_course at 14
    // it tries 14, 15, 0, 1, 2 and stops at 3.
    if (present == 0) return 0;
    while (!(present & (1u << attract_course))) attract_course = uint16_t((attract_course + 1) % 16);
    const int16_t course = int16_t(attract_course);
    const int16_t loaded = load_course_map(course);
    if (loaded != 0) return loaded;

    text_fill(0, 1, 79, 23, TEXT_BLANK, ATTR_OPAQUE_BLACK);
    const int16_t centre = int16_t(course_table[course].line_y + VIEW_BELOW_LINE);
    draw_screen(course, centre);
    display_start_line(uint16_t(((centre - 200) % 400 + 400) % 400));
    text_window(0, 1, 79, 23);
    pace_reset();

    bool armed = false;
    bool stop = false;
    for (int i = 0; ATTRACT_TEXT[i] && !stop; ++i) {
        CgGlyph glyph;
        cg_read_glyph(uint8_t(ATTRACT_TEXT[i]), glyph);
        for (int c = 0; c < 16 && !stop; ++c) {
            // The leftmost dot is the top bit: column 9 is bit 40h of the second byte.
            const uint8_t byte_mask = uint8_t(0x80 >> (c & 7));
            int esc = 0;
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 0) esc |= input_poll();
                text_scroll_left(TEXT_BLANK, ATTR_OPAQUE_BLACK);
                for (int r = 0; r < 16; ++r)
                    if (glyph.row[r][c >> 3] & byte_mask) text_putc(79, GLYPH_TOP_ROW + r, TEXT_BLANK, ATTR_WHITE);
                pace_frame_quiet(1);
                if (pass == 0) esc |= input_add_keys();
            }
            // A press arms the stop; the title ends once it is let go.
            const bool held = esc || (input_bits & (IN_ACCEL | IN_BRAKE));
            if (held)
                armed = true;
            else if (armed)
                stop = true;
        }
    }

    release_overlay_maps(course);
    page_clear();
    display_start_line(0);
    text_fill(0, 1, 79, 23, TEXT_BLANK, ATTR_WHITE);
    // Reached only after a title has run; a map that fails to load leaves the same course for the
    // next try.
    attract_course = uint16_t((attract_course + 1) % 16);
    return 0;
}
