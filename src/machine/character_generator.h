#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// The character generator: 256 half-width 8 x 16 glyphs and the JIS X 0208
// 16 x 16 glyphs in ROM, and the user-defined characters (JIS rows 76h and
// 77h, 128 columns each) in RAM.
//
// The CPU reaches a glyph through a window: A1h takes the JIS column (the low
// code byte), A3h the JIS row - 20h (the high code byte; 0 selects the
// half-width glyph whose number is in A1h), A5h the line counter (bits 0-3
// the glyph row, bit 5 set for the left half, clear for the right), and A9h
// reads or writes that byte. Writes reach only the user-defined characters
// and only while port 68h has set dot access (0Bh).
class CharacterGenerator : public PortDevice {
public:
    static constexpr int kUserRows = 2;
    static constexpr int kUserFirstRow = 0x76;  // JIS row of user character 0
    static constexpr int kGlyphBytes = 32;      // left half rows 0-15, then right half rows 0-15

    explicit CharacterGenerator(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;
    // Line counter and dots (A5h, A9h) in pairs: the selected glyph looked
    // up once for all of them.
    void in_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, uint8_t* dst, size_t n) override;
    void out_indexed(uint16_t index_port, const uint8_t* index, uint16_t data_port, const uint8_t* values,
                     size_t n) override;

    // The 16 rows (bit 7 leftmost) a text VRAM cell shows: half-width glyph
    // for a cell with high byte 0; otherwise the left or right half of the
    // two-cell character (low byte JIS row - 20h, high byte JIS column; bit 7
    // of either byte marks the right half). Unknown codes give a blank glyph.
    const uint8_t* cell_rows(uint16_t cell) const;

    // The 32-byte glyph (left rows, then right rows) at JIS row/column, or the
    // blank glyph; for direct inspection by tests and tools.
    const uint8_t* glyph(int jis_row, int jis_column) const;
    // Half-width glyph n, 16 rows.
    const uint8_t* half_width(int n) const;

    // Writable glyph of a user-defined character (row 76h/77h), for tests.
    uint8_t* user_glyph(int jis_row, int jis_column);

    // Change counter of the user-defined characters: bumped when a dot row
    // written through port A9h changes.
    uint32_t version() const { return version_; }

private:
    // The selected glyph's 32 bytes as A9h reads them (a half-width glyph:
    // its 16 rows, for either half), and where line counter `line` points.
    const uint8_t* selected() const;
    static size_t dots_at(uint8_t line);
    size_t read_at(uint8_t line) const;
    // The user-defined glyph A9h writes, null where writes are ignored.
    uint8_t* writable_selected();

    Machine& machine_;
    uint8_t column_ = 0;  // port A1h
    uint8_t row_ = 0;     // port A3h: JIS row - 20h
    uint8_t line_ = 0;    // port A5h
    std::array<uint8_t, kUserRows * 128 * kGlyphBytes> user_{};
    uint32_t version_ = 0;
};

}  // namespace pc98
