#include "sound/ssg_registers.h"

#include <array>

#include "input/input.h"
#include "machine/bus.h"
#include "machine/ssg.h"

namespace {

constexpr uint8_t kSoundBits = 0x3F;
constexpr uint8_t kNoBoard = 0xFF;  // an open bus

struct Shadow {
    std::array<uint8_t, pc98::Ssg::kSoundRegisters> value{};
    std::array<bool, pc98::Ssg::kSoundRegisters> known{};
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
    constexpr uint8_t reg = pc98::Ssg::kMixer;
    sound_bits &= kSoundBits;
    if (shadow.known[reg] && (shadow.value[reg] & kSoundBits) == sound_bits) return;
    const InterruptsOff off;
    const uint8_t ports = fm_read(reg) & uint8_t(~kSoundBits);
    write_register(reg, uint8_t(ports | sound_bits));
    shadow.value[reg] = uint8_t(ports | sound_bits);
    shadow.known[reg] = true;
}
