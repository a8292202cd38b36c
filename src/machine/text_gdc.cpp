/*
 * Turns the scroll port writes into a line offset and a clamped row band, and bumps the version
 * only when one of them really changes.
 */
#include "text_gdc.h"

#include <algorithm>

#include "machine.h"

namespace pc98 {

TextGdc::TextGdc(Machine& machine) {
    for (uint16_t port : {uint16_t(0x76), uint16_t(0x78), uint16_t(0x7A)}) machine.map_port(port, this);
    // Power-on: the band is the whole screen, nothing moved.
    upper_ = 0xFF;
    count_ = 24;
    resolve_band();
}

void TextGdc::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x76:
        if (offset_ != (value & 15)) ++version_;
        offset_ = value & 15;
        return;
    case 0x78: upper_ = value; break;
    case 0x7A: count_ = value; break;
    default: return;
    }
    resolve_band();
}

// The registers are write-only.
uint8_t TextGdc::in(uint16_t) { return 0xFF; }

void TextGdc::resolve_band() {
    // The cast keeps the complement within 8 bits. F0h gives first row 16, and a count of 4 ends
    // the band at 20; power-on's FFh and 24 give 1 to 25, clamped to 24.
    const int first = int(uint8_t(~upper_)) + 1;
    const int first_row = std::clamp(first, 0, 24);
    const int last_row = std::clamp(first + int(count_), 0, 24);
    if (first_row != first_row_ || last_row != last_row_) ++version_;
    first_row_ = first_row;
    last_row_ = last_row;
}

}  // namespace pc98
