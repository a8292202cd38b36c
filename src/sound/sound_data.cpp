#include "sound/sound_data.h"

#include <algorithm>
#include <cmath>

#include "machine/ssg.h"

namespace {

// MIDI note numbers: A4 = 69 is 440 Hz, 12 to the octave.
constexpr uint8_t E5 = 76, G5 = 79, A5 = 81, C6 = 84, D6 = 86, E6 = 88, G6 = 91, A6 = 93, C7 = 96;

// frames, note, noise, level, fade, bend
constexpr EffectStep kWall[] = {{16, 0, 18, 15, 1, 0}};  // the level scaled by the strength
constexpr EffectStep kStartRed[] = {{12, A5, 0, 12, 0, 0}};
constexpr EffectStep kStartGreen[] = {{40, A6, 0, 13, 4, 0}};
constexpr EffectStep kLap[] = {{4, C6, 0, 12, 0, 0}, {4, E6, 0, 12, 0, 0}, {10, G6, 0, 12, 2, 0}};
constexpr EffectStep kBestLap[] = {
    {4, G5, 0, 12, 0, 0}, {4, C6, 0, 12, 0, 0}, {4, E6, 0, 12, 0, 0}, {4, G6, 0, 12, 0, 0}, {16, C7, 0, 12, 2, 0},
};
constexpr EffectStep kRecord[] = {
    {6, G5, 0, 13, 0, 0}, {2, 0, 0, 0, 0, 0},    {6, G5, 0, 13, 0, 0}, {2, 0, 0, 0, 0, 0},   {6, G5, 0, 13, 0, 0},
    {2, 0, 0, 0, 0, 0},   {14, E6, 0, 13, 0, 0}, {6, D6, 0, 13, 0, 0}, {6, E6, 0, 13, 0, 0}, {36, G6, 0, 13, 3, 0},
};
constexpr EffectStep kMenuTick[] = {{2, C7, 0, 9, 0, 0}};
constexpr EffectStep kMenuConfirm[] = {{3, E6, 0, 11, 0, 0}, {8, A6, 0, 11, 1, 0}};
constexpr EffectStep kMenuCancel[] = {{3, A5, 0, 11, 0, 0}, {8, E5, 0, 11, 1, 0}};

template <size_t N>
constexpr Effect effect(uint8_t channel, const EffectStep (&steps)[N]) {
    return Effect{channel, uint8_t(N), steps};
}

// The title tune, composed for this game: eight bars of 4/4 in A minor
// (Am F G Em Am F G E) at about 120 beats a minute (a tick is a sixteenth
// note, 7 frames), 896 frames (15.9 s) before it loops. Octave bass on A,
// arpeggios on B, the melody on C.
constexpr uint8_t kTitleBass[] = {
    45,       2, 57, 2, 45, 2, 57, 2, 45, 2, 57, 2, 45, 2, 57, 2,  // bar 1, Am
    41,       2, 53, 2, 41, 2, 53, 2, 41, 2, 53, 2, 41, 2, 53, 2,  // bar 2, F
    43,       2, 55, 2, 43, 2, 55, 2, 43, 2, 55, 2, 43, 2, 55, 2,  // bar 3, G
    40,       2, 52, 2, 40, 2, 52, 2, 40, 2, 52, 2, 40, 2, 52, 2,  // bar 4, Em
    45,       2, 57, 2, 45, 2, 57, 2, 45, 2, 57, 2, 45, 2, 57, 2,  // bar 5, Am
    41,       2, 53, 2, 41, 2, 53, 2, 41, 2, 53, 2, 41, 2, 53, 2,  // bar 6, F
    43,       2, 55, 2, 43, 2, 55, 2, 43, 2, 55, 2, 43, 2, 55, 2,  // bar 7, G
    40,       2, 52, 2, 40, 2, 52, 2, 40, 2, 52, 2, 40, 2, 52, 2,  // bar 8, E
    SEQ_LOOP, 0,
};
constexpr uint8_t kTitleArpeggio[] = {
    57,       2, 60, 2, 64, 2, 60, 2, 57, 2, 60, 2, 64, 2, 60, 2,  // bar 1, Am
    53,       2, 57, 2, 60, 2, 57, 2, 53, 2, 57, 2, 60, 2, 57, 2,  // bar 2, F
    55,       2, 59, 2, 62, 2, 59, 2, 55, 2, 59, 2, 62, 2, 59, 2,  // bar 3, G
    52,       2, 55, 2, 59, 2, 55, 2, 52, 2, 55, 2, 59, 2, 55, 2,  // bar 4, Em
    57,       2, 60, 2, 64, 2, 60, 2, 57, 2, 60, 2, 64, 2, 60, 2,  // bar 5, Am
    53,       2, 57, 2, 60, 2, 57, 2, 53, 2, 57, 2, 60, 2, 57, 2,  // bar 6, F
    55,       2, 59, 2, 62, 2, 59, 2, 55, 2, 59, 2, 62, 2, 59, 2,  // bar 7, G
    52,       2, 56, 2, 59, 2, 56, 2, 52, 2, 56, 2, 59, 2, 56, 2,  // bar 8, E
    SEQ_LOOP, 0,
};
constexpr uint8_t kTitleMelody[] = {
    69,       2, 72, 2, 76, 2, 81, 4, 79, 2, 76, 2, 72, 2,  // bar 1, Am
    77,       4, 76, 2, 74, 2, 72, 4, 69, 4,                // bar 2, F
    67,       2, 71, 2, 74, 2, 79, 4, 77, 2, 76, 2, 74, 2,  // bar 3, G
    76,       6, 74, 2, 71, 4, 67, 4,                       // bar 4, Em
    69,       2, 72, 2, 76, 2, 81, 4, 83, 2, 84, 4,         // bar 5, Am
    81,       4, 77, 2, 81, 2, 84, 4, 81, 4,                // bar 6, F
    83,       4, 79, 2, 83, 2, 86, 4, 83, 2, 79, 2,         // bar 7, G
    80,       4, 76, 2, 71, 2, 76, 4, 0,  4,                // bar 8, E
    SEQ_LOOP, 0,
};

}  // namespace

const Effect EFFECT_TABLE[EFFECT_COUNT] = {
    effect(1, kWall),   effect(2, kStartRed), effect(2, kStartGreen),  effect(2, kLap),        effect(2, kBestLap),
    effect(2, kRecord), effect(1, kMenuTick), effect(1, kMenuConfirm), effect(1, kMenuCancel),
};

// level, fade, floor per voice.
const Tune TUNE_TABLE[TUNE_COUNT] = {
    {7, {{kTitleBass, 11, 6, 8}, {kTitleArpeggio, 8, 3, 5}, {kTitleMelody, 12, 5, 8}}},
};

uint16_t note_period(uint8_t note) {
    // Tone frequency = master clock / (64 TP).
    const double hz = 440.0 * std::pow(2.0, (int(note) - 69) / 12.0);
    const long tp = std::lround(double(pc98::Ssg::kMasterClock) / 64.0 / hz);
    return uint16_t(std::clamp(tp, 1L, 0x0FFFL));
}
