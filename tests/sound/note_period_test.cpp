#include "sound/note_period.h"

#include <gtest/gtest.h>

#include "sound/sound_data.h"

// The first ask works a period out, the second takes the one kept.
TEST(NotePeriod, EveryNoteHasThePeriodOfItsPitchAskedOnceAndAgain) {
    for (int ask = 0; ask < 2; ++ask)
        for (int note = 0; note < 256; ++note)
            EXPECT_EQ(note_period(uint8_t(note)), note_period_from_pitch(uint8_t(note))) << "note " << note;
}
