// The character generator through its ports: ROM glyphs as unifont draws
// them, user-defined characters written and read back as the font code does.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "machine/character_generator.h"
#include "machine/machine.h"

namespace {

using Glyph = std::array<uint8_t, 32>;  // left rows 0-15, then right rows 0-15

// The glyph of code point cp in unifont_jp.hex as left/right halves; a
// narrow glyph gives its 16 rows in the left half and a blank right half.
bool unifont_glyph(uint32_t cp, Glyph& g, int& width) {
    std::ifstream in("/usr/share/unifont/unifont_jp.hex");
    char key[16];
    std::snprintf(key, sizeof key, "%04X:", cp);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        const std::string hex = line.substr(std::string(key).size());
        width = hex.size() == 64 ? 16 : 8;
        g.fill(0);
        for (int r = 0; r < 16; ++r) {
            if (width == 16) {
                g[size_t(r)] = uint8_t(std::stoul(hex.substr(size_t(r * 4), 2), nullptr, 16));
                g[size_t(16 + r)] = uint8_t(std::stoul(hex.substr(size_t(r * 4 + 2), 2), nullptr, 16));
            } else {
                g[size_t(r)] = uint8_t(std::stoul(hex.substr(size_t(r * 2), 2), nullptr, 16));
            }
        }
        return true;
    }
    return false;
}

// Reads a glyph through the ports, right half first, as the program does.
Glyph read_through_ports(pc98::Machine& m, uint8_t high, uint8_t low) {
    Glyph g{};
    m.out(0x68, 0x0B);
    m.out(0xA1, low);
    m.out(0xA3, high);
    for (uint8_t r = 0; r < 16; ++r) {
        m.out(0xA5, r);
        g[size_t(16 + r)] = m.in(0xA9);
        m.out(0xA5, uint8_t(r | 0x20));
        g[r] = m.in(0xA9);
    }
    m.out(0x68, 0x0A);
    return g;
}

void write_through_ports(pc98::Machine& m, uint8_t high, uint8_t low, const Glyph& g, bool dot_access = true) {
    if (dot_access) m.out(0x68, 0x0B);
    m.out(0xA1, low);
    m.out(0xA3, high);
    for (uint8_t r = 0; r < 16; ++r) {
        m.out(0xA5, uint8_t(r | 0x20));
        m.out(0xA9, g[r]);
        m.out(0xA5, r);
        m.out(0xA9, g[size_t(16 + r)]);
    }
    if (dot_access) m.out(0x68, 0x0A);
}

Glyph pattern(uint8_t seed) {
    Glyph g{};
    for (size_t i = 0; i < g.size(); ++i) g[i] = uint8_t(seed * 37 + i * 11 + 1);
    return g;
}

TEST(CharacterGenerator, KanjiRomMatchesUnifont) {
    pc98::Machine m;
    struct Case {
        uint8_t jis_row, jis_column;
        uint32_t cp;
    } const cases[] = {
        {0x30, 0x21, 0x4E9C},  // the first level-1 kanji
        {0x4F, 0x53, 0x8155},  // the last level-1 kanji
        {0x24, 0x22, 0x3042},  // hiragana a
        {0x23, 0x41, 0xFF21},  // fullwidth A
        {0x21, 0x21, 0x3000},  // ideographic space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.jis_row) << int(c.jis_column));
        Glyph want;
        int width = 0;
        ASSERT_TRUE(unifont_glyph(c.cp, want, width));
        ASSERT_EQ(width, 16);
        EXPECT_EQ(read_through_ports(m, uint8_t(c.jis_row - 0x20), c.jis_column), want);
    }
}

TEST(CharacterGenerator, HalfWidthRomHasThePc98Set) {
    pc98::Machine m;
    struct Case {
        uint8_t code;
        uint32_t cp;
    } const cases[] = {
        {0x41, 0x41},   {0x30, 0x30},   {0x5C, 0xA5},   {0xB1, 0xFF71}, {0x95, 0x2500}, {0x96, 0x2502},
        {0x98, 0x250C}, {0x99, 0x2510}, {0x9A, 0x2514}, {0x9B, 0x2518}, {0x9C, 0x256D}, {0x9F, 0x256F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.code));
        Glyph want;
        int width = 0;
        ASSERT_TRUE(unifont_glyph(c.cp, want, width));
        ASSERT_EQ(width, 8);
        const uint8_t* rows = m.cg().cell_rows(c.code);
        const Glyph read = read_through_ports(m, 0, c.code);
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(rows[r], want[size_t(r)]) << "row " << r;
            EXPECT_EQ(read[size_t(r)], want[size_t(r)]) << "row " << r;
        }
    }
    // The space is blank and the corners join the lines: 95h runs edge to edge.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(m.cg().cell_rows(0x20)[r], 0);
    bool full_row = false;
    for (int r = 0; r < 16; ++r) full_row |= m.cg().cell_rows(0x95)[r] == 0xFF;
    EXPECT_TRUE(full_row);
}

TEST(CharacterGenerator, UserCharactersAreWrittenAndReadBack) {
    pc98::Machine m;
    const uint8_t codes[] = {0x00, 0x30, 0x7F, 0x80, 0xC1, 0xFF};
    for (uint8_t c : codes) write_through_ports(m, uint8_t(0x56 + (c >> 7)), c & 0x7F, pattern(c));
    for (uint8_t c : codes) {
        SCOPED_TRACE(int(c));
        const Glyph g = pattern(c);
        EXPECT_EQ(read_through_ports(m, uint8_t(0x56 + (c >> 7)), c & 0x7F), g);
        // The text cells of the character show its two halves.
        const uint16_t left = uint16_t(((c & 0x7F) << 8) | (0x56 + (c >> 7)));
        if (left >> 8) {
            for (int r = 0; r < 16; ++r) {
                EXPECT_EQ(m.cg().cell_rows(left)[r], g[size_t(r)]);
                EXPECT_EQ(m.cg().cell_rows(uint16_t(left | 0x8000))[r], g[size_t(16 + r)]);
            }
        }
    }
}

TEST(CharacterGenerator, WritesNeedDotAccessAndSpareTheRom) {
    pc98::Machine m;
    const Glyph before = read_through_ports(m, 0x10, 0x21);
    write_through_ports(m, 0x10, 0x21, pattern(1));  // kanji ROM
    EXPECT_EQ(read_through_ports(m, 0x10, 0x21), before);
    write_through_ports(m, 0x00, 0x41, pattern(2));  // half-width ROM
    Glyph want;
    int width = 0;
    ASSERT_TRUE(unifont_glyph(0x41, want, width));
    EXPECT_EQ(read_through_ports(m, 0x00, 0x41)[5], want[5]);
    write_through_ports(m, 0x56, 0x41, pattern(3), false);  // code access: ignored
    EXPECT_EQ(read_through_ports(m, 0x56, 0x41), Glyph{});
}

}  // namespace
