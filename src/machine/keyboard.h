#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc98 {

class Machine;

// The keyboard as the BIOS keeps it: the key-state table at 0000:052Ah-0539h
// (bit k mod 8 of byte 052Ah + k div 8 is set while the key with scan code k
// is held) and the keyboard buffer of typed characters that DOS reads.
class Keyboard {
public:
    static constexpr uint16_t kKeyTable = 0x052A;
    static constexpr int kKeyTableBytes = 16;
    static constexpr size_t kBufferSize = 16;  // the BIOS buffer's entries

    explicit Keyboard(Machine& machine);

    void set_key(uint8_t scan, bool down);
    bool key_down(uint8_t scan) const;
    void release_all();

    // A typed character joins the buffer; a full buffer drops it.
    void push_char(uint8_t byte);
    bool has_char() const { return count_ != 0; }
    uint8_t peek_char() const { return buffer_[head_]; }
    uint8_t pop_char();
    void clear_buffer() { head_ = count_ = 0; }

private:
    Machine& machine_;
    std::array<uint8_t, kBufferSize> buffer_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace pc98
