/*
 * Serves glyph dots to two kinds of reader. Display code asks for a cell's rows directly, while
 * the CPU latches column, row and line through three ports and then moves bytes through the
 * fourth. Both paths end in the same lookup, which picks ROM, user RAM or the blank glyph. The
 * block transfers give the bytes, latched line and change count that single port accesses would,
 * but resolve the glyph once. The latches must be set before the data port is used, and they hold
 * their values between accesses.
 */
#include "character_generator.h"

#include <array>
#include <cstring>

#include "cg_rom.h"
#include "machine.h"
#include "mode_flip_flops.h"

namespace pc98 {

namespace {
constexpr uint8_t kBlank[CharacterGenerator::kGlyphBytes] = {};
constexpr unsigned kLeftHalf = 0x20;  // A5h bit 5: clear for the right half, whose rows follow the left's 16
constexpr size_t kHalfRows = 16;

// The line counter values that read a whole glyph row by row, each row's
// two halves in turn, the left half first or second.
constexpr std::array<uint8_t, 2 * kHalfRows> rows_in_turn(bool left_first) {
    // For row 3 with the left half first, places 6 and 7 hold 23h and 03h.
    std::array<uint8_t, 2 * kHalfRows> lines{};
    for (size_t r = 0; r < kHalfRows; ++r) {
        lines[2 * r] = uint8_t(left_first ? r | kLeftHalf : r);
        lines[2 * r + 1] = uint8_t(left_first ? r : r | kLeftHalf);
    }
    return lines;
}
constexpr auto kRowsLeftFirst = rows_in_turn(true);
constexpr auto kRowsRightFirst = rows_in_turn(false);

// Rows `first` and `second` (16 bytes each) in turn into `dst`.
void interleave(const uint8_t* first, const uint8_t* second, uint8_t* dst) {
    for (size_t r = 0; r < kHalfRows; ++r) {
        dst[2 * r] = first[r];
        dst[2 * r + 1] = second[r];
    }
}

// Bytes from `src` in turn into rows `first` and `second` (16 bytes each);
// gives how many of the 32 changed.
uint32_t write_interleaved(const uint8_t* src, uint8_t* first, uint8_t* second) {
    uint32_t changed = 0;
    for (size_t r = 0; r < kHalfRows; ++r) {
        // Compared before the stores below, which would otherwise make every byte look unchanged.
        changed += uint32_t(first[r] != src[2 * r]) + uint32_t(second[r] != src[2 * r + 1]);
        first[r] = src[2 * r];
        second[r] = src[2 * r + 1];
    }
    return changed;
}

}  // namespace

CharacterGenerator::CharacterGenerator(Machine& machine) : machine_(machine) {
    for (uint16_t port : {uint16_t(0xA1), uint16_t(0xA3), uint16_t(0xA5), uint16_t(0xA9)}) machine.map_port(port, this);
}

const uint8_t* CharacterGenerator::half_width(int n) const { return &kHalfWidthRom[size_t(n & 255) * 16]; }

const uint8_t* CharacterGenerator::glyph(int jis_row, int jis_column) const {
    // Tested before the ROM range, which also covers rows 76h and 77h: the other way round,
    // columns 21h-7Eh would come from ROM and not from what the CPU wrote. Row 77h, column 05h
    // gives (128 + 5) * 32 = 4256.
    if (jis_row >= kUserFirstRow && jis_row < kUserFirstRow + kUserRows && jis_column >= 0 && jis_column < 128)
        return &user_[size_t(((jis_row - kUserFirstRow) * 128 + jis_column) * kGlyphBytes)];
    if (jis_row >= 0x21 && jis_row <= 0x7E && jis_column >= 0x21 && jis_column <= 0x7E)
        return &kKanjiRom[size_t(((jis_row - 0x21) * kKanjiColumns + (jis_column - 0x21)) * kGlyphBytes)];
    return kBlank;
}

uint8_t* CharacterGenerator::user_glyph(int jis_row, int jis_column) {
    // The column wraps at 128 but the row is not checked, so callers must pass 76h or 77h.
    return &user_[size_t(((jis_row - kUserFirstRow) * 128 + (jis_column & 127)) * kGlyphBytes)];
}

const uint8_t* CharacterGenerator::cell_rows(uint16_t cell) const {
    const uint8_t lo = uint8_t(cell);
    const uint8_t hi = uint8_t(cell >> 8);
    if (hi == 0) return half_width(lo);
    const bool right = ((lo | hi) & 0x80) != 0;
    // Cell 2110h is the left half of row 30h, column 21h; A110h or 2190h gives its right half, 16
    // bytes on. The blank glyph is 32 bytes long, so the offset stays inside it too.
    return glyph((lo & 0x7F) + 0x20, hi & 0x7F) + (right ? 16 : 0);
}

const uint8_t* CharacterGenerator::selected() const {
    if (row_ == 0) return half_width(column_);
    return glyph((row_ & 0x7F) + 0x20, column_ & 0x7F);
}

// The left half's 16 rows, then the right half's.
size_t CharacterGenerator::dots_at(uint8_t line) { return size_t((line & 15u) | ((~unsigned(line) & kLeftHalf) >> 1)); }

// A half-width glyph has 16 rows, the same for either half.
size_t CharacterGenerator::read_at(uint8_t line) const { return row_ == 0 ? size_t(line & 15) : dots_at(line); }

uint8_t* CharacterGenerator::writable_selected() {
    // A row latch of 0 becomes 20h and fails the range test below, so half-width glyphs can't be
    // written.
    const int jis_row = (row_ & 0x7F) + 0x20;
    if (!machine_.mode_flip_flops().cg_dot_access()) return nullptr;
    if (jis_row < kUserFirstRow || jis_row >= kUserFirstRow + kUserRows) return nullptr;
    return user_glyph(jis_row, column_ & 0x7F);
}

void CharacterGenerator::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0xA1: column_ = value; return;
    case 0xA3: row_ = value; return;
    case 0xA5: line_ = value; return;
    case 0xA9: {
        uint8_t* g = writable_selected();
        if (g == nullptr) return;
        uint8_t& dots = g[dots_at(line_)];
        // Rewriting the same dots leaves the counter alone, so it moves only when the stored glyph
        // differs.
        if (dots != value) ++version_;
        dots = value;
        return;
    }
    default: return;
    }
}

uint8_t CharacterGenerator::in(uint16_t port) {
    if (port != 0xA9) return 0xFF;
    return selected()[read_at(line_)];
}

void CharacterGenerator::in_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst,
                                    size_t n) {
    // An empty block must leave here as well, since the end of the function reads index[n - 1].
    if (index_port != 0xA5 || data_port != 0xA9 || n == 0) {
        PortDevice::in_indexed(index_port, index, data_port, dst, n);
        return;
    }
    // read_at with the choice of glyph kind made once for the whole block,
    // and a whole glyph read row by row as its two halves interleaved.
    const uint8_t* g = selected();
    // The length test also keeps memcmp within the caller's index array.
    const bool whole_glyph = n == kRowsLeftFirst.size();
    const uint8_t* left = g;
    // A half-width glyph has only 16 rows, so both halves share them; 16 bytes further on lies the
    // next glyph.
    const uint8_t* right = row_ == 0 ? g : g + kHalfRows;
    if (whole_glyph && std::memcmp(index, kRowsLeftFirst.data(), n) == 0)
        interleave(left, right, dst);
    else if (whole_glyph && std::memcmp(index, kRowsRightFirst.data(), n) == 0)
        interleave(right, left, dst);
    else if (row_ == 0)
        for (size_t i = 0; i < n; ++i) dst[i] = g[index[i] & 15];
    else
        for (size_t i = 0; i < n; ++i) dst[i] = g[dots_at(index[i])];
    // The latch ends on the last index, as if the pairs had gone out singly.
    line_ = index[n - 1];
}

void CharacterGenerator::out_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port,
                                     const uint8_t* values, size_t n) {
    if (index_port != 0xA5 || data_port != 0xA9 || n == 0) {
        PortDevice::out_indexed(index_port, index, data_port, values, n);
        return;
    }
    uint8_t* g = writable_selected();
    // The 32 line values address 32 different bytes, so counting changes pair by pair gives the
    // same total as the loop below.
    if (g != nullptr && n == kRowsLeftFirst.size() && std::memcmp(index, kRowsLeftFirst.data(), n) == 0)
        version_ += write_interleaved(values, g, g + kHalfRows);
    else if (g != nullptr && n == kRowsRightFirst.size() && std::memcmp(index, kRowsRightFirst.data(), n) == 0)
        version_ += write_interleaved(values, g + kHalfRows, g);
    else if (g != nullptr)
        for (size_t i = 0; i < n; ++i) {
            uint8_t& dots = g[dots_at(index[i])];
            if (dots != values[i]) ++version_;
            dots = values[i];
        }
    // Set even when the glyph isn't writable: ignoring the dots doesn't stop the line counter from
    // being latched.
    line_ = index[n - 1];
}

}  // namespace pc98
