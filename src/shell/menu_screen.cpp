/*
 * Gives the menu screens a shared look and shared sounds; the two answer functions return the
 * value to pass on, so a screen can end with their result.
 */
#include "shell/menu_screen.h"

#include "graphics/video.h"
#include "screen/labels.h"
#include "sound/sound.h"
#include "text/text_layer.h"

void menu_screen_open() {
    sound_tune_start(TUNE_TITLE);
    page_clear();
    text_fill(0, 1, 79, 23, TEXT_BLANK, ATTR_WHITE);
    ownership_lines(OWNERSHIP_ROW);
}

int16_t menu_confirmed(int16_t choice) {
    sound_effect(EFFECT_MENU_CONFIRM);
    return choice;
}

int16_t menu_cancelled() {
    sound_effect(EFFECT_MENU_CANCEL);
    return -1;
}

void menu_cursor_moved(int was, int now) {
    if (now != was) sound_effect(EFFECT_MENU_TICK);
}
