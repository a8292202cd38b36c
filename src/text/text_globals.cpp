/*
 * Defines the shared text state: full-screen window, nothing saved.
 */
#include "text/text_layer.h"
#include "text/user_font.h"

TextWindow text_window_area = {0, 24, 80};
TextSave text_saved = {0, 0, 0, 0, 0};
uint16_t cg_save_block = 0;
