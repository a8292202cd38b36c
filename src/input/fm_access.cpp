/*
 * Reaches the FM board's registers in two steps, number to the address port and then value through
 * the data port, waiting before each until the busy bit clears.
 */
#include "input/input.h"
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
