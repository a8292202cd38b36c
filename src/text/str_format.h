#pragma once
// The program's fixed-width formatter. Arguments are 16-bit words: a number,
// a character (low byte) or a string address take one; a long ("l") takes
// two, low word first. Conversion: % [0] [width] [l] char, where char is
// s, c, b, x/X, any other character from '0' up (decimal), or a character
// below '0' that is written itself. Numeric fields are exactly `width` wide,
// cut to their lowest digits.
#include <cstdint>
#include <initializer_list>

// One argument word (or a string address) as the caller passes it.
struct FormatArg {
    uint16_t word;
    const char* text;
    constexpr FormatArg(int v) : word(uint16_t(v)), text(nullptr) {}
    constexpr FormatArg(unsigned v) : word(uint16_t(v)), text(nullptr) {}
    constexpr FormatArg(uint16_t v) : word(v), text(nullptr) {}
    constexpr FormatArg(int16_t v) : word(uint16_t(v)), text(nullptr) {}
    constexpr FormatArg(uint8_t v) : word(v), text(nullptr) {}
    constexpr FormatArg(char v) : word(uint8_t(v)), text(nullptr) {}
    constexpr FormatArg(const char* s) : word(0), text(s) {}
};

// Splits a 32-bit value into the two words a long field takes.
constexpr uint16_t long_low(uint32_t v) { return uint16_t(v); }
constexpr uint16_t long_high(uint32_t v) { return uint16_t(v >> 16); }

// Writes the result and a terminating zero into dst; the caller gives room.
// A long argument is passed as its two words: long_low(v), long_high(v).
void str_format(char* dst, const char* format, std::initializer_list<FormatArg> args = {});

struct DivideResult {
    uint32_t quotient;
    uint16_t remainder;
};
// 32-bit unsigned by a base of 2-255, as two 16-by-16 divisions.
DivideResult divide_by_base(uint32_t value, uint16_t base);
