/*
 * Writes the sound registers and keeps in ssg_held what each was last given, so that an unchanged
 * value need not go out again. Forgetting clears those copies; a written zero is held as 100h, not
 * 0, so even a zero goes out afterwards.
 */
#include "sound/ssg_registers.h"

#include "fm/fm_access.h"
#include "machine/bus.h"

namespace {

constexpr uint8_t kNoBoard = 0xFF;  // an open bus

// Select and access with interrupts off, so that nothing comes between.
class InterruptsOff {
public:
    InterruptsOff() : was_(interrupts_enabled()) { disable(); }
    ~InterruptsOff() {
        // Interrupts that were off on entry stay off, so a caller's own disabled section is not
        // cut short.
        if (was_) enable();
    }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    bool was_;
};

void write_register(uint8_t reg, uint8_t value) {
    const InterruptsOff off;
    fm_write(reg, value);
}

}  // namespace

bool ssg_board_answers() { return inportb(FM_ADDRESS_PORT) != kNoBoard; }

uint16_t ssg_held[SSG_SOUND_REGISTERS];

void ssg_forget() {
    for (uint16_t& held : ssg_held) held = 0;
}

void ssg_write(uint8_t reg, uint8_t value) {
    write_register(reg, value);
    ssg_held[reg] = uint16_t(SSG_HELD | value);
}

void ssg_set_mixer(uint8_t sound_bits) {
    sound_bits &= SSG_MIXER_SOUND_BITS;
    const uint16_t held = ssg_held[SSG_MIXER];
    // Bits 6-7 may be held as well, so only bits 0-5 are compared.
    if ((held & SSG_HELD) != 0 && (held & SSG_MIXER_SOUND_BITS) == sound_bits) return;
    ssg_held[SSG_MIXER] = uint16_t(SSG_HELD | ssg_mixer_write(SSG_MIXER_SOUND_BITS, sound_bits));
}
