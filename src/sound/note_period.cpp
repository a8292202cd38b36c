#include "sound/note_period.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "machine/ssg.h"
#include "sound/sound_data.h"

uint16_t note_period_from_pitch(uint8_t note) {
    // Tone frequency = master clock / (64 TP).
    const double hz = 440.0 * std::pow(2.0, (int(note) - 69) / 12.0);
    const long tp = std::lround(double(pc98::Ssg::kMasterClock) / 64.0 / hz);
    return uint16_t(std::clamp(tp, 1L, 0x0FFFL));
}

uint16_t note_period(uint8_t note) {
    // Every voice asks for its note's period every frame: each note's is
    // worked out once, on its first ask (0: not yet, as a period is at least 1).
    static std::array<uint16_t, 256> periods{};
    uint16_t& period = periods[note];
    if (period == 0) period = note_period_from_pitch(note);
    return period;
}
