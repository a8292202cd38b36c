/*
 * Writes small font files to a scratch folder, feeds them to cg_load_font and font_bank_load, and
 * reads the glyphs back from the character generator or the bank's segment. Expected bytes come
 * from font_byte, the same formula make_font fills the files with, so no reference font is needed.
 * The two loaders report success in opposite ways: cg_load_font gives 1 and 0 on refusal,
 * font_bank_load gives 0 and an error code otherwise. The tests also check what a load must leave
 * alone: heap space, glyphs outside the file's codes and memory past the bank.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/dos_machine.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "font_file.h"
#include "machine/character_generator.h"
#include "machine/machine.h"
#include "shell/game_reset.h"
#include "support/scratch_dir.h"
#include "text/user_font.h"

namespace {

// Members are built before the constructor body, so the machine exists when game_reset and
// mem_heap_from_dos run. The heap must be taken before a test loads a font or allocates a block.
class FontLoading : public ::testing::Test {
protected:
    FontLoading() {
        game_reset();
        EXPECT_NE(mem_heap_from_dos(), 0);
        path = (scratch / "font.fnt").string();
        missing = (scratch / "no_such_font.fnt").string();
    }
    // Codes 0-127 lie in row 76h and 128-255 in row 77h, so code 200 is row 77h, column 48h.
    void fill_user_glyphs(uint8_t value) {
        for (int c = 0; c < 256; ++c) std::memset(machine.cg().user_glyph(0x76 + (c >> 7), c & 0x7F), value, 32);
    }
    // Glyph c of the CG as a file glyph: rows of left byte, right byte.
    std::vector<uint8_t> user_glyph_rows(unsigned c) {
        const uint8_t* g = machine.cg().glyph(int(0x76 + (c >> 7)), int(c & 0x7F));
        std::vector<uint8_t> rows(32);
        for (int r = 0; r < 16; ++r) {
            // The generator keeps 16 left bytes and then 16 right bytes, while the file alternates
            // them: row 3 is bytes 3 and 19 here, 6 and 7 in the file.
            rows[size_t(r) * 2] = g[r];
            rows[size_t(r) * 2 + 1] = g[16 + r];
        }
        return rows;
    }
    std::vector<uint8_t> bank_glyph(unsigned c, unsigned bytes) {
        std::vector<uint8_t> g(bytes);
        // Glyphs start on paragraph boundaries: with 2 paragraphs each, code 100 starts 200
        // paragraphs, or 3200 bytes, after font_segment.
        far_read(uint16_t(font_bank.font_segment + c * font_bank.font_glyph_paras), 0, g.data(), bytes);
        return g;
    }
    // The seed shows which load a glyph came from: byte 0 of code 65 is E0h with seed 1 and E1h
    // with seed 2.
    static std::vector<uint8_t> file_glyph(unsigned c, unsigned bytes, uint8_t seed) {
        std::vector<uint8_t> g(bytes);
        for (unsigned i = 0; i < bytes; ++i) g[i] = font_byte(c, i, seed);
        return g;
    }

    pc98::DosMachine machine;
    const test_support::ScratchDir scratch{"font"};
    std::string path;
    std::string missing;
};

TEST_F(FontLoading, CgLoadAcceptsOnlyTheFullSixteenDotFont) {
    // Each refused case departs from the accepted font in one respect. The full file is 32 + 256 *
    // 32 = 8224 bytes, so a cut of 8192 leaves just the header and 8212 leaves 12 bytes of it.
    const struct {
        const char* what;
        FontLayout layout;
        size_t cut;
        int result;
    } cases[] = {
        {"8224-byte font", {}, 0, 1},
        {"font with extension", {.ext_size = 6}, 0, 1},
        {"codes 0-254", {.last = 254}, 0, 0},
        {"codes 1-255", {.first = 1}, 0, 0},
        {"four bits per dot", {.colour_format = 3}, 0, 0},
        {"palette flag", {.colour_format = 0x80}, 0, 0},
        {"8 dots wide", {.width = 8}, 0, 0},
        {"24 dots high", {.height = 24}, 0, 0},
        {"wrong magic", {.good_magic = false}, 0, 0},
        {"one byte short", {}, 1, 0},
        {"header only", {}, 8192, 0},
        {"cut header", {}, 8192 + 20, 0},
    };
    for (const auto& c : cases) {
        fill_user_glyphs(0xA5);
        write_file(path, make_font(c.layout, 9, c.cut));
        const uint16_t bottom = heap_bottom;
        EXPECT_EQ(cg_load_font(path.c_str()), c.result) << c.what;
        EXPECT_EQ(heap_bottom, bottom) << c.what << ": work area not given back";
        for (unsigned code : {0u, 65u, 200u, 255u}) {
            // A refused font must leave the A5h fill whole, even when only its last byte is
            // missing.
            const std::vector<uint8_t> want = c.result ? file_glyph(code, 32, 9) : std::vector<uint8_t>(32, 0xA5);
            EXPECT_EQ(user_glyph_rows(code), want) << c.what << " glyph " << code;
        }
    }
    EXPECT_EQ(cg_load_font(missing.c_str()), 0);
}

TEST_F(FontLoading, BankLoadRefusesWhatItCannotHold) {
    // Glyph size is limited at both ends: 8 bytes fill only half a paragraph, and 255 dots round
    // up to 32 bytes a row, times 128 rows.
    const struct {
        const char* what;
        FontLayout layout;
        size_t cut;
        int16_t result;
    } cases[] = {
        {"four bits per dot", {.colour_format = 3}, 0, ERR_BAD_FORMAT},
        {"wrong magic", {.good_magic = false}, 0, ERR_BAD_FORMAT},
        {"no dots wide", {.width = 0, .last = 3}, 0, ERR_BAD_FORMAT},
        {"no rows", {.height = 0, .last = 3}, 0, ERR_BAD_FORMAT},
        {"8 x 8 glyphs (8 bytes)", {.width = 8, .height = 8}, 0, ERR_BAD_FORMAT},
        {"255 x 128 glyphs (4096 bytes)", {.width = 255, .height = 128, .last = 1}, 0, ERR_BAD_FORMAT},
        {"codes upside down", {.first = 9, .last = 8}, 0, ERR_BAD_FORMAT},
        {"glyph data cut", {}, 100, ERR_BAD_FORMAT},
        {"cut header", {}, 8192 + 1, ERR_BAD_FORMAT},
    };
    for (const auto& c : cases) {
        font_bank = {};
        write_file(path, make_font(c.layout, 0, c.cut));
        EXPECT_EQ(font_bank_load(path.c_str()), c.result) << c.what;
    }
    EXPECT_EQ(font_bank_load(missing.c_str()), ERR_FILE_MISSING);
}

TEST_F(FontLoading, BankLoadReusesTheBlockForTheSameSize) {
    write_file(path, make_font({}, 1));
    ASSERT_EQ(font_bank_load(path.c_str()), 0);
    // The high byte is the bytes per row and the low byte the rows: 2 and 16 here, 1 and 32 for
    // the 8 x 32 font below.
    EXPECT_EQ(font_bank.font_size, 0x0210);
    EXPECT_EQ(font_bank.font_glyph_paras, 2);
    const uint16_t block = font_bank.font_segment;
    ASSERT_NE(block, 0);
    for (unsigned c : {0u, 100u, 255u}) EXPECT_EQ(bank_glyph(c, 32), file_glyph(c, 32, 1)) << c;

    // Only codes 65 and 66 are replaced; their neighbours keep seed 1. The four extension bytes
    // must be skipped, or they would shift the glyphs.
    write_file(path, make_font({.first = 65, .last = 66, .ext_size = 4}, 2));
    ASSERT_EQ(font_bank_load(path.c_str()), 0);
    EXPECT_EQ(font_bank.font_segment, block);
    EXPECT_EQ(bank_glyph(64, 32), file_glyph(64, 32, 1));
    EXPECT_EQ(bank_glyph(65, 32), file_glyph(65, 32, 2));
    EXPECT_EQ(bank_glyph(66, 32), file_glyph(66, 32, 2));
    EXPECT_EQ(bank_glyph(67, 32), file_glyph(67, 32, 1));

    // A different size takes a new block of 256 glyphs.
    write_file(path, make_font({.width = 8, .height = 32, .first = 0, .last = 1}, 3));
    ASSERT_EQ(font_bank_load(path.c_str()), 0);
    EXPECT_EQ(font_bank.font_size, 0x0120);
    EXPECT_EQ(bank_glyph(1, 32), file_glyph(1, 32, 3));
}

TEST_F(FontLoading, BankKeepsOnlyCodesUpTo255) {
    // A block right above the font's table shows any write past its end.
    write_file(path, make_font({}, 1));
    // The guard is allocated before the bank so that the bank's block lands just below it.
    const uint16_t guard = mem_alloc_para(4);
    ASSERT_NE(guard, 0);
    far_fill(guard, 0, 0x5A, 64);
    ASSERT_EQ(font_bank_load(path.c_str()), 0);
    ASSERT_EQ(uint32_t(font_bank.font_segment) + 256 * 2 + 1, uint32_t(guard));  // the guard's header lies between

    // Code 256 would start 512 paragraphs in, on the guard's header, and its second half would
    // overwrite the guard's first 16 bytes.
    write_file(path, make_font({.first = 250, .last = 300}, 4));
    EXPECT_EQ(font_bank_load(path.c_str()), 0);
    for (unsigned c = 250; c <= 255; ++c) EXPECT_EQ(bank_glyph(c, 32), file_glyph(c, 32, 4)) << c;
    EXPECT_EQ(bank_glyph(249, 32), file_glyph(249, 32, 1));
    for (unsigned i = 0; i < 64; ++i) ASSERT_EQ(peekb(guard, uint16_t(i)), 0x5A) << i;

    // A font wholly above 255 still loads with 0 but stores nothing, so code 255 keeps seed 4.
    write_file(path, make_font({.first = 256, .last = 260}, 5));
    EXPECT_EQ(font_bank_load(path.c_str()), 0);
    EXPECT_EQ(bank_glyph(255, 32), file_glyph(255, 32, 4));
    for (unsigned i = 0; i < 64; ++i) ASSERT_EQ(peekb(guard, uint16_t(i)), 0x5A) << i;
}

TEST_F(FontLoading, HeaderReadGivesTheDosError) {
    PatternFileHeader header;
    EXPECT_EQ(bfnt_header_read(0x00FE, &header), -6);  // an invalid handle
}

}  // namespace
