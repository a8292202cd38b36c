#pragma once
// The game's sound driver on the FM board's SSG: the engines, the tyres,
// effects from a table and tunes in a small sequence format, mixed onto the
// chip's three channels and written through its ports once a frame.
//
// Channel A carries the engine heard (or, without it, a tune's first voice);
// channel B the noisy effects, the tyres and the menu sounds over a tune's
// second voice; channel C the beeps and jingles over a tune's third voice,
// and in a race, when none plays, a second engine: another car near the
// camera, or the first engine's own second voice. Nothing stops at once: a
// channel that falls silent is released over a few frames.
#include <cstdint>

enum SoundEffect : uint8_t {
    EFFECT_WALL,          // a thump, falling; strength = speed at the hit
    EFFECT_START_RED,     // a red start light
    EFFECT_START_GREEN,   // the green light
    EFFECT_LAP,           // a lap completed
    EFFECT_BEST_LAP,      // a best lap of the race
    EFFECT_RECORD,        // a new course record
    EFFECT_MENU_TICK,     // the cursor moved
    EFFECT_MENU_CONFIRM,  // a choice confirmed
    EFFECT_MENU_CANCEL,   // a screen left
    EFFECT_FINISH,        // the player's last crossing of the line
    EFFECT_FINISH_FIRST,  // the same in first place
    EFFECT_COUNT
};

enum SoundTune : uint8_t {
    TUNE_TITLE,  // the menus
    TUNE_GRID,   // the round banner and the grid list
    TUNE_COUNT
};

// Speeds as the cars keep them (0 to a car's top speed, at most 63).
constexpr int16_t SOUND_TOP_SPEED = 63;
// Frames a channel takes to fall silent from its loudest.
constexpr int SOUND_RELEASE_FRAMES = 5;

// What the driver's foot does.
enum EngineLoad : uint8_t { LOAD_COAST, LOAD_THROTTLE, LOAD_BRAKE };

// One car's engine as heard from the camera.
struct EngineSound {
    int16_t speed = 0;  // as the car keeps it (negative while it rebounds)
    EngineLoad load = LOAD_COAST;
    bool grass = false;     // on the slow ground beside the road
    bool sliding = false;   // skidding or spinning: the tyres are heard too
    uint16_t distance = 0;  // from the camera, in map pixels (0: the car it follows)
};

// Takes the SSG's sound registers over (all channels silent); the I/O port
// bits of register 07h are kept, so the joysticks go on working. Until it
// has found the FM board, and on a machine without one, the driver writes
// nothing.
void sound_init();
// The engines heard this frame: `near` on channel A (its tyres on B while it
// slides), `far` (another car, or none) on channel C when no beep or jingle
// takes it; without it channel C gives the near engine a second voice.
// Pitch rises with the speed, the load and a slide change its note, grass
// roughens it, and the level falls with the distance from the camera.
void sound_engines(const EngineSound& near, const EngineSound* far);
void sound_engine_off();
// Starts an effect on its channel: a newer one replaces the one playing
// there unless that one matters more (a record jingle goes on over a
// finish); `strength` 0..SOUND_TOP_SPEED scales the wall hit and is
// ignored otherwise.
void sound_effect(SoundEffect effect, int16_t strength = 0);
// A tune from its start, looping until stopped; the tune already playing
// goes on where it is.
void sound_tune_start(SoundTune tune);
void sound_tune_stop();
// Everything ends: engines, effects, tune; each channel is released over
// at most SOUND_RELEASE_FRAMES frames.
void sound_silence();
// One step of 1/56.42 s (one retrace): advances the effects and the tune
// and writes the registers that changed.
void sound_frame();
