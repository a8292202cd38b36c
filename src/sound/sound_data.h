#pragma once
// The driver's data: the effect table and the tunes.
#include <cstdint>

#include "sound/sound.h"

// One step of an effect: `frames` long, a tone of `note` (MIDI number,
// 0 = no tone) and/or noise of period `noise` (0 = no noise), starting at
// `level` and losing a level every `fade` frames (0 = steady), the tone
// period growing by `bend` a frame (negative: the pitch rises).
struct EffectStep {
    uint8_t frames;
    uint8_t note;
    uint8_t noise;
    uint8_t level;
    uint8_t fade;
    int8_t bend;
};

// An effect's `priority`: one playing is not replaced by a newer one of
// lower priority.
struct Effect {
    uint8_t channel;  // 0-2: A-C
    uint8_t priority;
    uint8_t steps;
    const EffectStep* step;
};

extern const Effect EFFECT_TABLE[EFFECT_COUNT];

// A tune voice is a sequence of (note, length) byte pairs, note a MIDI
// number (0 = rest), length in ticks; the pair (SEQ_LOOP, 0) ends the voice
// and starts it over. A voice's notes start at `level` and lose a level
// every `fade` frames down to `floor`; in the last frame of each note the
// level dips by `dip`, so that notes are heard apart while the voice goes
// on sounding (0: legato).
constexpr uint8_t SEQ_LOOP = 0xFF;
constexpr uint8_t SEQ_REST = 0;

struct Voice {
    const uint8_t* seq;
    uint8_t level;
    uint8_t fade;
    uint8_t floor;
    uint8_t dip;
};

struct Tune {
    uint8_t frames_per_tick;
    Voice voice[3];  // channels A, B, C
};

extern const Tune TUNE_TABLE[TUNE_COUNT];

// The tone period (register value) of a MIDI note on the board's clock.
uint16_t note_period(uint8_t note);
