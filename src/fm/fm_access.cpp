/*
 * Reaches the sound board's registers through a select port and a data port, waiting for the busy
 * bit to clear before each access.
 */
#include "fm/fm_access.h"

#include "machine/bus.h"

namespace {
constexpr uint8_t kBusy = 0x80;

void wait_ready() {
    while (inportb(FM_ADDRESS_PORT) & kBusy) machine_idle();
}
}  // namespace

void fm_write(uint8_t reg, uint8_t value) {
    wait_ready();
    outportb(FM_ADDRESS_PORT, reg);
    wait_ready();
    outportb(FM_DATA_PORT, value);
}

uint8_t fm_read(uint8_t reg) {
    wait_ready();
    outportb(FM_ADDRESS_PORT, reg);
    wait_ready();
    return inportb(FM_DATA_PORT);
}

uint8_t ssg_mixer_write(uint8_t owner, uint8_t bits) {
    const bool was_enabled = interrupts_enabled();
    // An interrupt handler writing register 07h between the read and the write would have its
    // change overwritten.
    disable();
    const uint8_t value = uint8_t((fm_read(SSG_MIXER) & ~owner) | (bits & owner));
    fm_write(SSG_MIXER, value);
    if (was_enabled) enable();
    return value;
}
