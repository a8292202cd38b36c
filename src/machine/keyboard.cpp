/*
 * Held keys live as bits in the machine's memory, typed characters in a ring buffer here; neither
 * side updates the other.
 */
#include "keyboard.h"

#include "machine.h"

namespace pc98 {

Keyboard::Keyboard(Machine& machine) : machine_(machine) { release_all(); }

void Keyboard::set_key(uint8_t scan, bool down) {
    if (scan >= kKeyTableBytes * 8) return;
    // Scan code 1Dh, 29, is bit 5 of byte 052Dh.
    const uint16_t at = uint16_t(kKeyTable + scan / 8);
    const uint8_t bit = uint8_t(1u << (scan % 8));
    const uint8_t old = machine_.memory().read8(0, at);
    machine_.memory().write8(0, at, uint8_t(down ? old | bit : old & ~bit));
}

bool Keyboard::key_down(uint8_t scan) const {
    if (scan >= kKeyTableBytes * 8) return false;
    return (machine_.memory().read8(0, uint16_t(kKeyTable + scan / 8)) >> (scan % 8)) & 1;
}

void Keyboard::release_all() {
    for (int i = 0; i < kKeyTableBytes; ++i) machine_.memory().write8(0, uint16_t(kKeyTable + i), 0);
}

void Keyboard::push_char(uint8_t byte) {
    if (count_ == kBufferSize) return;
    // With head_ 14 and count_ 3 the byte lands in slot 1.
    buffer_[(head_ + count_) % kBufferSize] = byte;
    ++count_;
}

uint8_t Keyboard::pop_char() {
    // 0 can also be a typed character; has_char() tells the two apart.
    if (count_ == 0) return 0;
    const uint8_t c = buffer_[head_];
    head_ = (head_ + 1) % kBufferSize;
    --count_;
    return c;
}

}  // namespace pc98
