#include "shell/menu_screen.h"

#include "graphics/video.h"
#include "screen/labels.h"
#include "text/text_layer.h"

void menu_screen_open() {
    page_clear();
    text_fill(0, 1, 79, 23, TEXT_BLANK, ATTR_WHITE);
    ownership_lines(OWNERSHIP_ROW);
}
