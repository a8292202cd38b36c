#pragma once
// Code page 932 (Shift-JIS) as DOS reads it: a lead byte 81h-9Fh or
// E0h-FCh starts a two-byte character, whose trail byte may be any of
// 40h-FCh, the backslash 5Ch among them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc98 {

constexpr bool cp932_lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Characters of code page 932 made UTF-8 with iconv, for the host's console.
// The converter is opened at the first character (a program that never
// writes to the console never loads it).
class Cp932ToUtf8 {
public:
    Cp932ToUtf8() = default;
    ~Cp932ToUtf8();
    Cp932ToUtf8(const Cp932ToUtf8&) = delete;
    Cp932ToUtf8& operator=(const Cp932ToUtf8&) = delete;

    // Appends one character (a single byte, or a lead and a trail byte) to
    // `out`; U+FFFD for one that iconv cannot convert, or when the host has
    // no converter.
    void append(const char* character, size_t bytes, std::string& out);

private:
    bool opened_ = false;    // whether the converter was asked for
    void* iconv_ = nullptr;  // iconv_t; null where the host has none
};

}  // namespace pc98
