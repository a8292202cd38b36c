#pragma once
#include <cstdint>

// The tone period of a MIDI note worked out from its pitch on the board's
// clock: what note_period() (sound_data.h) gives, from a table made once.
uint16_t note_period_from_pitch(uint8_t note);
