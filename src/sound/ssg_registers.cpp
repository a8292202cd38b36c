#include "sound/ssg_registers.h"

#include <array>

#include "fm/fm_access.h"
#include "machine/bus.h"

namespace {

constexpr uint8_t kNoBoard = 0xFF;  // an open bus

struct Shadow {
    std::array<uint8_t, SSG_SOUND_REGISTERS> value{};
    std::array<bool, SSG_SOUND_REGISTERS> known{};
};
Shadow shadow;

// Select and access with interrupts off, so that nothing comes between.
class InterruptsOff {
public:
    InterruptsOff() : was_(interrupts_enabled()) { disable(); }
    ~InterruptsOff() {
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

void ssg_forget() { shadow.known.fill(false); }

void ssg_set(uint8_t reg, uint8_t value) {
    if (shadow.known[reg] && shadow.value[reg] == value) return;
    write_register(reg, value);
    shadow.value[reg] = value;
    shadow.known[reg] = true;
}

void ssg_set_mixer(uint8_t sound_bits) {
    sound_bits &= SSG_MIXER_SOUND_BITS;
    if (shadow.known[SSG_MIXER] && (shadow.value[SSG_MIXER] & SSG_MIXER_SOUND_BITS) == sound_bits) return;
    shadow.value[SSG_MIXER] = ssg_mixer_write(SSG_MIXER_SOUND_BITS, sound_bits);
    shadow.known[SSG_MIXER] = true;
}
