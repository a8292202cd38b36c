/*
 * Shows the round number and then the course's title and name as two pictures, each faded in from
 * white and back out. The pauses between the steps go through wait_frame_or_skip, and a skip seen
 * in one ends the banner through cut_short. The page is cleared either way, and the result is 1
 * after a skip, 0 after a full run.
 */
#include <cstddef>

#include "graphics/palette.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "panels/race_panels.h"
#include "records/record_book.h"
#include "screen/labels.h"
#include "text/str_format.h"

namespace {

constexpr int16_t BANNER_WAIT = TICKS_PER_SECOND;  // one second per picture
constexpr int FADE_WAITS = 2;
constexpr uint8_t BANNER_COLOUR = 7;

// Waits up to one second; true when the player skipped.
bool banner_wait() {
    for (int16_t i = 0; i < BANNER_WAIT; ++i) {
        if (wait_frame_or_skip()) return true;
    }
    return false;
}

void fill_page() {
    charger_set_colour(CHARGER_RMW, BANNER_COLOUR);
    column_box_fill(0, 0, 79, 399);
    charger_off();
}

// A text field of the book, cut at its field size if it lacks its zero.
template <size_t N>
void field_text(char (&out)[N + 1], const char (&field)[N]) {
    size_t i = 0;
    for (; i < N && field[i]; ++i) out[i] = field[i];
    // A field with all N characters used leaves i at N, the extra element out has for this zero.
    out[i] = 0;
}

// A skip can come at different fade stages, so the tone is set outright; round_banner passes the 1
// on.
int16_t cut_short() {
    palette_tone = TONE_WHITE;
    palette_apply();
    palette_apply();
    page_clear();
    return 1;
}

}  // namespace

int16_t wait_frame_or_skip() {
    // A skip found here returns at once, without waiting out the frame.
    if (input_poll()) return 1;
    vsync_wait();
    input_add_keys();
    return (input_bits & (IN_ACCEL | IN_BRAKE)) ? 1 : 0;
}

int16_t round_banner(int16_t course) {
    const CourseRecord& c = course_table[course];
    if (banner_wait()) return cut_short();
    fill_page();
    char round[16];
    // Courses count from 0: course 0 reads ROUND 01.
    str_format(round, "ROUND %02u", {uint16_t(course + 1)});
    label_centred(192, round, 0);
    fade_in_from_white(FADE_WAITS);
    if (banner_wait()) return cut_short();
    fade_out_to_white(FADE_WAITS);
    if (banner_wait()) return cut_short();
    fill_page();
    char title[sizeof c.course_title + 1];
    char name[sizeof c.course_name + 1];
    field_text(title, c.course_title);
    field_text(name, c.course_name);
    label_centred(176, title, 0);
    label_centred(208, name, 0);
    fade_in_from_white(FADE_WAITS);
    if (banner_wait()) return cut_short();
    fade_out_to_white(FADE_WAITS);
    page_clear();
    return 0;
}
