#pragma once
#include <cstdint>

#include "text/text_layer.h"

// Colours (palette numbers) the menu screens share: labels in white, what
// cannot be chosen in grey, the cursor as dark text on a white bar. Their
// text layer is ATTR_WHITE over the graphics, or ATTR_OPAQUE_BLACK.
constexpr int16_t COLOUR_BLACK = 0;
constexpr int16_t COLOUR_WHITE = 7;
constexpr int16_t COLOUR_GREY = 15;
constexpr int16_t COLOUR_HIGHLIGHT = -7;
constexpr uint16_t TEXT_BLANK = 0x20;
constexpr int16_t OWNERSHIP_ROW = 22;

// A fresh menu screen: the draw page cleared, text rows 1-23 blank in white,
// the ownership lines at the bottom, the title tune playing (on from where
// it is when it already plays).
void menu_screen_open();

// A list screen's answers, each with its sound: a choice, leaving the screen
// (-1), and a cursor that moved from `was` (nothing when it stayed).
int16_t menu_confirmed(int16_t choice);
int16_t menu_cancelled();
void menu_cursor_moved(int was, int now);
