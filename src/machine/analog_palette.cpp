/*
 * Emulates the palette ports, which change meaning with the mode: in analog mode they pick an
 * entry and set its guns, in digital mode each holds two colours. Both sets are kept side by side,
 * so switching mode loses neither. Changes to the colours raise version_, which lets a reader see
 * that they have moved.
 */
#include "analog_palette.h"

#include "machine.h"

namespace pc98 {

namespace {
// The colours the BIOS leaves in the analog palette (R, G, B guns).
constexpr uint8_t kPowerOn[16][3] = {
    {0, 0, 0}, {0, 0, 15}, {15, 0, 0}, {15, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 15, 0}, {15, 15, 15},
    {7, 7, 7}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}, {0, 10, 0}, {0, 10, 10}, {10, 10, 0}, {10, 10, 10},
};
}  // namespace

AnalogPalette::AnalogPalette(Machine& machine) {
    for (uint16_t port : {uint16_t(0x6A), uint16_t(0xA8), uint16_t(0xAA), uint16_t(0xAC), uint16_t(0xAE)})
        machine.map_port(port, this);
    // Filled directly rather than through set, so version_ is still 0 after construction.
    for (size_t i = 0; i < 16; ++i) entries_[i] = Guns{kPowerOn[i][0], kPowerOn[i][1], kPowerOn[i][2]};
    for (size_t c = 0; c < 8; ++c) digital_[c] = uint8_t(c);
}

// Rewriting the same value leaves version_ alone.
void AnalogPalette::set(uint8_t& field, uint8_t value) {
    if (field == value) return;
    field = value;
    ++version_;
}

// The upper three bits go to the lower colour. Writing 0x35 to A8h gives colour 3 the value 3 and
// colour 7 the value 5.
void AnalogPalette::write_digital(int low_colour, uint8_t value) {
    set(digital_[size_t(low_colour)], uint8_t((value >> 4) & 7));
    set(digital_[size_t(low_colour + 4)], uint8_t(value & 7));
}

void AnalogPalette::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x6A:
        last_mode_write_ = value;
        flip_flops_[value >> 1] = (value & 1) != 0;
        // Compared before analog_ is updated; writes to other flip-flops leave the mode and
        // version_ as they were.
        if (analog_ != flip_flops_[0]) ++version_;
        analog_ = flip_flops_[0];
        return;
    case 0xA8:
        if (analog_)
            index_ = value & 15;
        else
            write_digital(3, value);
        return;
    case 0xAA:
        if (analog_)
            set(entries_[index_].green, value & 15);
        else
            write_digital(1, value);
        return;
    case 0xAC:
        if (analog_)
            set(entries_[index_].red, value & 15);
        else
            write_digital(2, value);
        return;
    case 0xAE:
        if (analog_)
            set(entries_[index_].blue, value & 15);
        else
            write_digital(0, value);
        return;
    default: return;
    }
}

uint8_t AnalogPalette::in(uint16_t port) {
    // Packs two digital colours back into the layout that write_digital takes apart.
    const auto pair = [this](int low) { return uint8_t((digital_[size_t(low)] << 4) | digital_[size_t(low + 4)]); };
    switch (port) {
    case 0xA8: return analog_ ? index_ : pair(3);
    case 0xAA: return analog_ ? entries_[index_].green : pair(1);
    case 0xAC: return analog_ ? entries_[index_].red : pair(2);
    case 0xAE: return analog_ ? entries_[index_].blue : pair(0);
    default: return 0xFF;
    }
}

}  // namespace pc98
