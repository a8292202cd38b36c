// The text library's globals, and their reset.
#include "text/text_reset.h"

#include "text/text_layer.h"
#include "text/user_font.h"

TextWindow text_window_area = TEXT_WINDOW_FULL;
TextSave text_saved = {};
uint16_t cg_save_block = 0;

void text_reset() {
    text_window_area = TEXT_WINDOW_FULL;
    text_saved = TextSave{};
    cg_save_block = 0;
}
