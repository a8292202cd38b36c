/*
 * Gives the two shared 16-bit tick counters their storage, zero until advanced.
 */
#include "screen/game_clocks.h"

uint16_t race_clock = 0;
uint16_t tick_total = 0;
