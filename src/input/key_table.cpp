#include "input/input.h"
#include "machine/bus.h"

namespace {

struct KeyBit {
    uint8_t scan;
    InputBits bits;
};

// PC-98 scan codes and the bits they set; the keypad corners set two.
constexpr KeyBit kPlayerOneKeys[] = {
    {0x3A, IN_UP},
    {0x24, IN_UP},
    {0x42, IN_UP | IN_LEFT},
    {0x43, IN_UP},
    {0x44, IN_UP | IN_RIGHT},
    {0x3D, IN_DOWN},
    {0x23, IN_DOWN},
    {0x4A, IN_DOWN | IN_LEFT},
    {0x4B, IN_DOWN},
    {0x4C, IN_DOWN | IN_RIGHT},
    {0x3B, IN_LEFT},
    {0x22, IN_LEFT},
    {0x46, IN_LEFT},
    {0x3C, IN_RIGHT},
    {0x25, IN_RIGHT},
    {0x48, IN_RIGHT},
    {0x29, IN_ACCEL},
    {0x34, IN_ACCEL},
    {0x2A, IN_BRAKE},
    {0x1C, IN_BRAKE},
    {0x70, IN_SHIFT},
    {0x10, IN_QUIT},
    {0x00, IN_ESC},
};

constexpr unsigned kTableBytes = 16;

}  // namespace

KeyScan scan_key_table() {
    // One read of each byte: the keyboard interrupt may change the table at any time.
    uint8_t table[kTableBytes];
    for (unsigned i = 0; i < kTableBytes; ++i) table[i] = peekb(0, uint16_t(KEY_TABLE_OFFSET + i));

    InputBits keys = 0;
    for (const KeyBit& k : kPlayerOneKeys)
        if (table[k.scan >> 3] & (1u << (k.scan & 7))) keys = InputBits(keys | k.bits);
    return KeyScan{keys, 0, uint16_t(table[0] & 1)};
}
