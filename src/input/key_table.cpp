#include <bit>
#include <cstring>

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

constexpr unsigned kScanCodes = KEY_TABLE_BYTES * 8;

// The bits each scan code sets, from the list.
struct ScanBits {
    InputBits of[kScanCodes] = {};
    constexpr ScanBits() {
        for (const KeyBit& k : kPlayerOneKeys) of[k.scan] = InputBits(of[k.scan] | k.bits);
    }
};
constexpr ScanBits kScanBits;

}  // namespace

InputBits listed_keys_held(const uint8_t table[KEY_TABLE_BYTES]) {
    InputBits keys = 0;
    for (const KeyBit& k : kPlayerOneKeys)
        if (table[k.scan >> 3] & (1u << (k.scan & 7))) keys = InputBits(keys | k.bits);
    return keys;
}

InputBits keys_held(const uint8_t table[KEY_TABLE_BYTES]) {
    // Few keys are held: only the set bits are looked at, eight bytes at a
    // time (scan code 8 * i + b is bit b of byte i, so bit n of a word read
    // little-endian is scan code n of its eight bytes).
    InputBits keys = 0;
    for (unsigned at = 0; at < KEY_TABLE_BYTES; at += 8) {
        uint64_t word;
        std::memcpy(&word, table + at, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        for (; word != 0; word &= word - 1)
            keys = InputBits(keys | kScanBits.of[at * 8 + unsigned(std::countr_zero(word))]);
    }
    return keys;
}

KeyScan scan_key_table() {
    // One read of each byte: the keyboard interrupt may change the table at any time.
    uint8_t table[KEY_TABLE_BYTES];
    std::memcpy(table, far_ram(0, KEY_TABLE_OFFSET), KEY_TABLE_BYTES);
    return KeyScan{keys_held(table), 0, uint16_t(table[0] & 1)};
}
