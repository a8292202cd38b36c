#include <cstddef>

#include "sound/notes.h"
#include "sound/sound_data.h"

namespace {

using namespace notes;

// frames, note, noise, level, fade, bend
// The wall: a low tone falling fast under a burst of low noise, then the
// tone alone, falling on (the levels are lowered for a slow hit).
constexpr EffectStep kWall[] = {{3, G2, 24, 15, 0, 40}, {12, D2, 0, 14, 1, 30}};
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
// The finish: up the C major chord to a held C; in first place faster, up
// to the high C and, after a turn, on to a held E above it.
constexpr EffectStep kFinish[] = {
    {5, G5, 0, 12, 0, 0}, {5, C6, 0, 12, 0, 0}, {5, E6, 0, 12, 0, 0}, {28, C6, 0, 12, 4, 0}};
constexpr EffectStep kFinishFirst[] = {
    {3, C6, 0, 13, 0, 0}, {3, E6, 0, 13, 0, 0}, {3, G6, 0, 13, 0, 0},  {3, C7, 0, 13, 0, 0},
    {3, G6, 0, 13, 0, 0}, {3, C7, 0, 13, 0, 0}, {30, E7, 0, 13, 3, 0},
};

// Which effect gives way to which: menu sounds to anything, the start and
// lap signals to the jingles, those to the finish, and the finish to a
// course record.
constexpr uint8_t kMenu = 0, kSignal = 1, kJingle = 2, kFinal = 3, kRecordJingle = 4;

template <size_t N>
constexpr Effect effect(uint8_t channel, uint8_t priority, const EffectStep (&steps)[N]) {
    return Effect{channel, priority, uint8_t(N), steps};
}

}  // namespace

const Effect EFFECT_TABLE[EFFECT_COUNT] = {
    effect(1, kSignal, kWall),   effect(2, kSignal, kStartRed),   effect(2, kSignal, kStartGreen),
    effect(2, kSignal, kLap),    effect(2, kJingle, kBestLap),    effect(2, kRecordJingle, kRecord),
    effect(1, kMenu, kMenuTick), effect(1, kMenu, kMenuConfirm),  effect(1, kMenu, kMenuCancel),
    effect(2, kFinal, kFinish),  effect(2, kFinal, kFinishFirst),
};
