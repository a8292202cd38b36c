#pragma once
// MIDI note numbers by name: A4 = 69 is 440 Hz, 12 to the octave; Gs is G
// sharp. The tables of effects and tunes write their notes with them.
#include <cstdint>

namespace notes {
constexpr uint8_t C2 = 36, D2 = 38, E2 = 40, F2 = 41, G2 = 43, Gs2 = 44, A2 = 45, B2 = 47;
constexpr uint8_t C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, Gs3 = 56, A3 = 57, B3 = 59;
constexpr uint8_t C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, Gs4 = 68, A4 = 69, B4 = 71;
constexpr uint8_t C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, Gs5 = 80, A5 = 81, B5 = 83;
constexpr uint8_t C6 = 84, D6 = 86, E6 = 88, F6 = 89, G6 = 91, A6 = 93, B6 = 95, C7 = 96;
constexpr uint8_t E7 = 100;
}  // namespace notes
