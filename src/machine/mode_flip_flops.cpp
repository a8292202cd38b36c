#include "mode_flip_flops.h"

#include "machine.h"

namespace pc98 {

ModeFlipFlops::ModeFlipFlops(Machine& machine) {
    machine.map_port(0x68, this);
    state_[4] = true;           // 400-line graphics
    state_[kDisplayOn] = true;  // the text display runs
}

void ModeFlipFlops::out(uint16_t, uint8_t value) {
    bool& state = state_[(value >> 1) & 7];
    if (state != ((value & 1) != 0)) ++version_;
    state = (value & 1) != 0;
}

// The flip-flops are write-only.
uint8_t ModeFlipFlops::in(uint16_t) { return 0xFF; }

}  // namespace pc98
