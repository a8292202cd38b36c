/*
 * Runs each folder's own reset in a fixed order, lower layers before those built on them; new
 * global state is covered once its folder's reset restores it.
 */
#include "shell/game_reset.h"

#include "course/course_reset.h"
#include "files/files_reset.h"
#include "graphics/graphics_reset.h"
#include "input/input_reset.h"
#include "panels/race_panels.h"
#include "race/race_reset.h"
#include "records/records_reset.h"
#include "screen/screen_reset.h"
#include "shell/shell_reset.h"
#include "sound/sound_reset.h"
#include "text/text_reset.h"

void game_reset() {
    files_reset();
    input_reset();
    sound_reset();
    graphics_reset();
    text_reset();
    screen_reset();
    records_reset();
    course_reset();
    panels_reset();
    race_reset();
    shell_reset();
}
