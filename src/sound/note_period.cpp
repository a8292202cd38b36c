#include <algorithm>
#include <cmath>

#include "machine/ssg.h"
#include "sound/sound_data.h"

uint16_t note_period(uint8_t note) {
    // Tone frequency = master clock / (64 TP).
    const double hz = 440.0 * std::pow(2.0, (int(note) - 69) / 12.0);
    const long tp = std::lround(double(pc98::Ssg::kMasterClock) / 64.0 / hz);
    return uint16_t(std::clamp(tp, 1L, 0x0FFFL));
}
