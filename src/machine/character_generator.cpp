#include "character_generator.h"

#include "cg_rom.h"
#include "machine.h"
#include "mode_flip_flops.h"

namespace pc98 {

namespace {
constexpr uint8_t kBlank[CharacterGenerator::kGlyphBytes] = {};
constexpr uint8_t kLeftHalf = 0x20;  // A5h bit 5
}  // namespace

CharacterGenerator::CharacterGenerator(Machine& machine) : machine_(machine) {
    for (uint16_t port : {uint16_t(0xA1), uint16_t(0xA3), uint16_t(0xA5), uint16_t(0xA9)}) machine.map_port(port, this);
}

const uint8_t* CharacterGenerator::half_width(int n) const { return &kHalfWidthRom[size_t(n & 255) * 16]; }

const uint8_t* CharacterGenerator::glyph(int jis_row, int jis_column) const {
    if (jis_row >= kUserFirstRow && jis_row < kUserFirstRow + kUserRows && jis_column >= 0 && jis_column < 128)
        return &user_[size_t(((jis_row - kUserFirstRow) * 128 + jis_column) * kGlyphBytes)];
    if (jis_row >= 0x21 && jis_row <= 0x7E && jis_column >= 0x21 && jis_column <= 0x7E)
        return &kKanjiRom[size_t(((jis_row - 0x21) * kKanjiColumns + (jis_column - 0x21)) * kGlyphBytes)];
    return kBlank;
}

uint8_t* CharacterGenerator::user_glyph(int jis_row, int jis_column) {
    return &user_[size_t(((jis_row - kUserFirstRow) * 128 + (jis_column & 127)) * kGlyphBytes)];
}

const uint8_t* CharacterGenerator::cell_rows(uint16_t cell) const {
    const uint8_t lo = uint8_t(cell);
    const uint8_t hi = uint8_t(cell >> 8);
    if (hi == 0) return half_width(lo);
    const bool right = ((lo | hi) & 0x80) != 0;
    return glyph((lo & 0x7F) + 0x20, hi & 0x7F) + (right ? 16 : 0);
}

void CharacterGenerator::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0xA1: column_ = value; return;
    case 0xA3: row_ = value; return;
    case 0xA5: line_ = value; return;
    case 0xA9: {
        const int jis_row = (row_ & 0x7F) + 0x20;
        if (!machine_.mode_flip_flops().cg_dot_access()) return;
        if (jis_row < kUserFirstRow || jis_row >= kUserFirstRow + kUserRows) return;
        uint8_t& dots = user_glyph(jis_row, column_ & 0x7F)[(line_ & 15) + ((line_ & kLeftHalf) ? 0 : 16)];
        if (dots != value) ++version_;
        dots = value;
        return;
    }
    default: return;
    }
}

uint8_t CharacterGenerator::in(uint16_t port) {
    if (port != 0xA9) return 0xFF;
    const int line = line_ & 15;
    // High code byte 0: the half-width glyph, the same for either half.
    if (row_ == 0) return half_width(column_)[line];
    return glyph((row_ & 0x7F) + 0x20, column_ & 0x7F)[line + ((line_ & kLeftHalf) ? 0 : 16)];
}

}  // namespace pc98
