/*
 * Checks that the text screen, cursor, function-key line and user-defined characters survive a
 * save and restore. Fixtures differ only in the amount of expanded memory, which decides whether
 * text_save uses that memory, a heap block or neither. Handlers on INT 29h and INT DCh record
 * console bytes and cursor moves, so a restore is judged by both screen contents and calls made.
 * Tests overwrite the screen or font between save and restore, so that an idle restore cannot
 * pass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/dos_machine.h"
#include "files/heap.h"
#include "machine/character_generator.h"
#include "machine/machine.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"
#include "text/user_font.h"
#include "text_screen.h"

namespace {

std::vector<uint8_t> text_screen_bytes() {
    std::vector<uint8_t> bytes(TEXT_SCREEN_BYTES);
    far_read(text_segment, 0, bytes.data(), bytes.size());
    return bytes;
}

void scribble_screen(uint16_t seed) {
    // Two different seeds give a different word at each offset, so no cell can match the earlier
    // screen by chance.
    for (uint16_t i = 0; i < TEXT_SCREEN_BYTES; i += 2) pokew(text_segment, i, uint16_t(i * 7 + seed));
}

pc98::DosMachineConfig config_with_ems(uint32_t ems_kb) {
    pc98::DosMachineConfig config;
    config.ems_kb = ems_kb;
    return config;
}

// A machine with a heap, the console calls recorded, and the text layer's
// saved state cleared.
class TextSaving : public ::testing::Test {
protected:
    explicit TextSaving(uint32_t ems_kb = 0) : machine(config_with_ems(ems_kb)) {
        game_reset();
        // EXPECT is used because the ASSERT macros return from the function and so do not compile
        // in a constructor.
        EXPECT_NE(mem_heap_from_dos(), 0);
        machine.set_vector(0x29, machine.register_code([this](Regs& r) { console.push_back(r.al()); }));
        // Only the cursor call, CL 10h with AH 03h, is recorded; other INT DCh calls are ignored.
        machine.set_vector(0xDC, machine.register_code([this](Regs& r) {
            if (r.cl() == 0x10 && r.ah() == 0x03) cursor_moves.push_back(r.dx);
        }));
    }

    pc98::DosMachine machine;
    std::vector<uint8_t> console;
    std::vector<uint16_t> cursor_moves;
};

class TextSavingWithEms : public TextSaving {
protected:
    TextSavingWithEms() : TextSaving(256) {}
};

// Expanded memory too small for the 16384 bytes of the screen.
class TextSavingWithSmallEms : public TextSaving {
protected:
    // 8 KB is 8192 bytes, half of what the screen needs, so expanded memory exists but the save
    // into it cannot succeed.
    TextSavingWithSmallEms() : TextSaving(8) {}
};

TEST_F(TextSaving, ConsoleOperationsSendTheirEscapes) {
    // The hide and show sequences differ only in their last byte, 68h against 6Ch.
    const struct {
        void (*op)();
        std::vector<uint8_t> bytes;
    } cases[] = {
        {text_clear, {0x1B, 0x5B, 0x32, 0x4A}},           {cursor_hide, {0x1B, 0x5B, 0x3E, 0x35, 0x68}},
        {cursor_show, {0x1B, 0x5B, 0x3E, 0x35, 0x6C}},    {fkey_line_hide, {0x1B, 0x5B, 0x3E, 0x31, 0x68}},
        {fkey_line_show, {0x1B, 0x5B, 0x3E, 0x31, 0x6C}},
    };
    for (const auto& c : cases) {
        console.clear();
        c.op();
        EXPECT_EQ(console, c.bytes);
    }
    text_cursor_at(79, 24);
    // DX holds the row in DH and the column in DL: row 24 is 18h and column 79 is 4Fh.
    EXPECT_EQ(cursor_moves, std::vector<uint16_t>{0x184F});
}

TEST_F(TextSaving, BlockSaveBringsBackScreenCursorAndKeyLine) {
    scribble_screen(1);
    const std::vector<uint8_t> before = text_screen_bytes();
    pokeb(0, 0x071C, 12);  // cursor column
    pokeb(0, 0x0710, 7);   // cursor row
    pokeb(0, 0x0711, 1);   // function-key line shown
    const uint16_t lowest = heap_lowest;

    ASSERT_EQ(text_save(1), 1);
    EXPECT_EQ(text_saved.save_state, 1);
    // Taking the block lowers heap_lowest, and the equal value after the restore proves that it
    // was released.
    EXPECT_LT(heap_lowest, lowest);
    EXPECT_EQ(text_save(1), 0);  // a second save keeps the first copy

    scribble_screen(2);
    ASSERT_EQ(text_restore(), 1);
    EXPECT_EQ(text_screen_bytes(), before);
    EXPECT_EQ(heap_lowest, lowest);  // the block is given back
    EXPECT_EQ(text_saved.save_state, 0);
    // The order matters to this comparison: the key line's sequence comes before the cursor's.
    const std::vector<uint8_t> expected_console = {0x1B, 0x5B, 0x3E, 0x31, 0x6C,   // key line shown
                                                   0x1B, 0x5B, 0x3E, 0x35, 0x6C};  // cursor shown
    EXPECT_EQ(console, expected_console);
    EXPECT_EQ(cursor_moves, std::vector<uint16_t>{0x070C});
    EXPECT_EQ(text_restore(), 0);  // nothing saved any more
}

TEST_F(TextSaving, WithoutExpandedMemoryAndNoBlockAllowedNothingIsSaved) {
    EXPECT_EQ(text_save(0), 0);
    EXPECT_EQ(text_saved.save_state, 0);
    EXPECT_EQ(text_restore(), 0);
    EXPECT_TRUE(console.empty());
}

TEST_F(TextSaving, HiddenKeyLineIsHiddenAgain) {
    pokeb(0, 0x0711, 0);
    ASSERT_EQ(text_save(1), 1);
    ASSERT_EQ(text_restore(), 1);
    // The length is asserted first because the next check builds a range from the first five
    // bytes.
    ASSERT_GE(console.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(console.begin(), console.begin() + 5),
              (std::vector<uint8_t>{0x1B, 0x5B, 0x3E, 0x31, 0x68}));
}

TEST_F(TextSavingWithEms, ExpandedMemoryIsUsedBeforeAnyBlock) {
    scribble_screen(3);
    const std::vector<uint8_t> before = text_screen_bytes();
    const uint16_t lowest = heap_lowest;
    // Passing 0 forbids a heap block, so success here, with heap_lowest unchanged, can only come
    // from expanded memory; save_state 2 marks that case.
    ASSERT_EQ(text_save(0), 1);
    EXPECT_EQ(text_saved.save_state, 2);
    EXPECT_EQ(heap_lowest, lowest);
    scribble_screen(4);
    ASSERT_EQ(text_restore(), 1);
    EXPECT_EQ(text_screen_bytes(), before);
    EXPECT_EQ(text_saved.save_state, 0);
}

TEST_F(TextSavingWithSmallEms, FailedExpandedSaveFallsBackToABlock) {
    // A failed attempt has to leave save_state at 0, and the same request succeeds once a block is
    // allowed.
    EXPECT_EQ(text_save(0), 0);
    EXPECT_EQ(text_saved.save_state, 0);
    ASSERT_EQ(text_save(1), 1);
    EXPECT_EQ(text_saved.save_state, 1);
    EXPECT_EQ(text_restore(), 1);
}

TEST_F(TextSaving, UserCharactersAreSavedAndRestored) {
    std::vector<uint8_t> original(8192);
    for (int c = 0; c < 256; ++c) {
        // Codes 0 to 127 lie in row 76h and 128 to 255 in row 77h; code 200 is row 77h, position
        // 48h.
        uint8_t* g = machine.cg().user_glyph(0x76 + (c >> 7), c & 0x7F);
        for (int i = 0; i < 32; ++i) g[i] = uint8_t(c * 3 + i);
        std::memcpy(&original[size_t(c) * 32], g, 32);
    }
    ASSERT_EQ(cg_save(), 1);
    const uint16_t block = cg_save_block;
    EXPECT_EQ(cg_save(), 0);  // the first save stays
    EXPECT_EQ(cg_save_block, block);

    // The save holds the glyphs in code order, left byte then right byte per row.
    CgGlyph g65;
    far_read(block, 65 * 32, &g65, sizeof g65);
    // The font memory holds 16 left bytes and then 16 right bytes, while the save pairs them by
    // row. Row 2 therefore comes from bytes 2 and 18 of the glyph.
    EXPECT_EQ(g65.row[2][0], original[65 * 32 + 2]);
    EXPECT_EQ(g65.row[2][1], original[65 * 32 + 16 + 2]);

    // Blanks the font so that the comparison below passes only if cg_restore writes all 256 glyphs
    // back.
    for (int c = 0; c < 256; ++c) std::memset(machine.cg().user_glyph(0x76 + (c >> 7), c & 0x7F), 0, 32);
    ASSERT_EQ(cg_restore(), 1);
    for (int c = 0; c < 256; ++c)
        ASSERT_EQ(std::memcmp(machine.cg().glyph(0x76 + (c >> 7), c & 0x7F), &original[size_t(c) * 32], 32), 0)
            << "glyph " << c;
    EXPECT_EQ(cg_restore(), 0);
    EXPECT_EQ(cg_save_block, 0);
}

}  // namespace
