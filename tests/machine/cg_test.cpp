// The character generator through its ports: ROM glyphs as unifont draws
// them, user-defined characters written and read back as the font code does.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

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

// What a machine's character generator holds and shows: every user-defined
// glyph, the change counter, and the byte A9h gives next for each selection
// of the table below (which shows the line counter left behind).
struct CgState {
    std::vector<uint8_t> user;
    uint32_t version;
    uint8_t next_read;
    bool operator==(const CgState&) const = default;
};

CgState state_of(pc98::Machine& m) {
    CgState s{{}, m.cg().version(), m.in(0xA9)};
    for (int row = 0; row < pc98::CharacterGenerator::kUserRows; ++row)
        for (int column = 0; column < 128; ++column) {
            const uint8_t* g = m.cg().glyph(pc98::CharacterGenerator::kUserFirstRow + row, column);
            s.user.insert(s.user.end(), g, g + pc98::CharacterGenerator::kGlyphBytes);
        }
    return s;
}

// in_indexed and out_indexed against the same pairs of OUT and IN one by
// one: on the generator's own line and data ports they are taken at once,
// on any other pair of ports (one of another device included) pair by pair.
TEST(CharacterGenerator, IndexedAccessesAreThoseMadePortByPort) {
    struct Selection {
        uint8_t high, low;
        const char* what;
    } const selections[] = {
        {0x00, 0x41, "half-width"},   {0x10, 0x21, "kanji ROM"},       {0x56, 0x05, "user row 76h"},
        {0x57, 0x7F, "user row 77h"}, {0xD6, 0x85, "user, bit 7 set"}, {0x60, 0x10, "no glyph"},
    };
    std::vector<uint8_t> rows_left_first, rows_right_first, odd_lines;
    for (uint8_t r = 0; r < 16; ++r) {
        rows_left_first.insert(rows_left_first.end(), {uint8_t(r | 0x20), r});
        rows_right_first.insert(rows_right_first.end(), {r, uint8_t(r | 0x20)});
    }
    for (int i = 0; i < 40; ++i) odd_lines.push_back(uint8_t(i * 29 + 3));  // bits beyond 0-3 and 5, lines again
    struct Pairs {
        uint16_t index_port, data_port;
        const std::vector<uint8_t>* index;
        const char* what;
    } const pairs_table[] = {
        {0xA5, 0xA9, &rows_left_first, "a glyph, left half first"},
        {0xA5, 0xA9, &rows_right_first, "a glyph, right half first"},
        {0xA5, 0xA9, &odd_lines, "any line counter values"},
        {0xA1, 0xA9, &odd_lines, "the column as the index"},
        {0x68, 0xA9, &odd_lines, "the mode flip-flops as the index"},
    };
    for (const Selection& sel : selections)
        for (const Pairs& p : pairs_table)
            for (const bool dot_access : {true, false})
                for (const size_t n : {size_t(0), size_t(1), p.index->size()}) {
                    SCOPED_TRACE(::testing::Message() << sel.what << ", " << p.what << ", dot access " << dot_access
                                                      << ", " << n << " pairs");
                    pc98::Machine by_ports, at_once;
                    const Glyph values = pattern(sel.low);
                    std::vector<uint8_t> values_n(n), read_by_ports(n), read_at_once(n);
                    for (size_t i = 0; i < n; ++i) values_n[i] = uint8_t(values[i % values.size()] ^ i);
                    for (pc98::Machine* m : {&by_ports, &at_once}) {
                        write_through_ports(*m, 0x56, 0x05, pattern(9));
                        m->out(0x68, dot_access ? 0x0B : 0x0A);
                        m->out(0xA1, sel.low);
                        m->out(0xA3, sel.high);
                        m->out(0xA5, 0x07);
                    }
                    for (size_t i = 0; i < n; ++i) {
                        by_ports.out(p.index_port, (*p.index)[i]);
                        read_by_ports[i] = by_ports.in(p.data_port);
                    }
                    at_once.in_indexed(p.index_port, p.index->data(), p.data_port, read_at_once.data(), n);
                    EXPECT_EQ(read_at_once, read_by_ports);
                    EXPECT_TRUE(state_of(at_once) == state_of(by_ports)) << "after the reads";
                    for (size_t i = 0; i < n; ++i) {
                        by_ports.out(p.index_port, (*p.index)[i]);
                        by_ports.out(p.data_port, values_n[i]);
                    }
                    at_once.out_indexed(p.index_port, p.index->data(), p.data_port, values_n.data(), n);
                    EXPECT_TRUE(state_of(at_once) == state_of(by_ports)) << "after the writes";
                    // Again with every other byte as it is: only the others count as changes.
                    for (size_t i = 0; i < n; i += 2) values_n[i] = uint8_t(~values_n[i]);
                    for (size_t i = 0; i < n; ++i) {
                        by_ports.out(p.index_port, (*p.index)[i]);
                        by_ports.out(p.data_port, values_n[i]);
                    }
                    at_once.out_indexed(p.index_port, p.index->data(), p.data_port, values_n.data(), n);
                    EXPECT_TRUE(state_of(at_once) == state_of(by_ports)) << "after writes changing half";
                }
}

}  // namespace
