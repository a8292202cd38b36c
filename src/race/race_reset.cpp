/*
 * Zeroes the ranking table, which start_sequence refills with -1 before each race.
 */
#include "race/race_reset.h"

#include <cstring>

#include "race/laps.h"
#include "race/race_loop.h"

void race_reset() {
    std::memset(ranking_table, 0, sizeof ranking_table);
    race_loop_reset();
}
