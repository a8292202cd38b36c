/*
 * Zeroes the cursors, page scroll and attract course after resetting the main menu.
 */
#include "shell/shell_reset.h"

#include "shell/main_menu.h"
#include "shell/record_screens.h"
#include "shell/select.h"

void shell_reset() {
    main_menu_reset();
    attract_course = 0;
    record_cursor = 0;
    page_scroll = 0;
    course_cursor = 0;
    view_cursor = 0;
}
