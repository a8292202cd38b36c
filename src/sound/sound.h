#pragma once
// The game's sound driver on the FM board's SSG: the engine, the tyres,
// effects from a table and tunes in a small sequence format, mixed onto the
// chip's three channels and written through its ports once a frame.
//
// Channel A carries the engine (or, without it, a tune's first voice);
// channel B the noisy effects, the tyres and the menu sounds over a tune's
// second voice; channel C the beeps and jingles over a tune's third voice.
#include <cstdint>

enum SoundEffect : uint8_t {
    EFFECT_WALL,          // noise burst, falling; strength = speed at the hit
    EFFECT_START_RED,     // a red start light
    EFFECT_START_GREEN,   // the green light
    EFFECT_LAP,           // a lap completed
    EFFECT_BEST_LAP,      // a best lap of the race
    EFFECT_RECORD,        // a new course record
    EFFECT_MENU_TICK,     // the cursor moved
    EFFECT_MENU_CONFIRM,  // a choice confirmed
    EFFECT_MENU_CANCEL,   // a screen left
    EFFECT_COUNT
};

enum SoundTune : uint8_t { TUNE_TITLE, TUNE_COUNT };

// Speeds as the cars keep them (0 to a car's top speed, at most 63).
constexpr int16_t SOUND_TOP_SPEED = 63;

// Takes the SSG's sound registers over (all channels silent); the I/O port
// bits of register 07h are kept, so the joysticks go on working. Until it
// has found the FM board, and on a machine without one, the driver writes
// nothing.
void sound_init();
// The engine of the car heard (car 0, or the watched car in a replay):
// pitch rising with the speed, a little higher and louder on the throttle.
void sound_engine(int16_t speed, bool throttle);
void sound_engine_off();
// Tyre noise while the car skids or spins.
void sound_tyres(bool on);
// Starts an effect on its channel (a newer one replaces one playing there);
// `strength` 0..SOUND_TOP_SPEED scales the wall hit and is ignored otherwise.
void sound_effect(SoundEffect effect, int16_t strength = 0);
// A tune from its start, looping until stopped; the tune already playing
// goes on where it is.
void sound_tune_start(SoundTune tune);
void sound_tune_stop();
// Everything off at once: engine, tyres, effects, tune; the channels are
// silent from this moment, not from the next frame.
void sound_silence();
// One step of 1/56.42 s (one retrace): advances the effects and the tune
// and writes the registers that changed.
void sound_frame();
