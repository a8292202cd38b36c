#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "machine/character_generator.h"
#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

// A glyph with different left and right bytes on every row.
void set_user_glyph(pc98::Machine& m, uint8_t c, uint8_t seed) {
    uint8_t* g = m.cg().user_glyph(0x76 + (c >> 7), c & 0x7F);
    for (int r = 0; r < 16; ++r) {
        g[r] = uint8_t(seed + r * 17);         // left half
        g[16 + r] = uint8_t(~(seed + r * 5));  // right half
    }
}

// What the planes should hold: a copy of the page with glyphs applied the
// way the charger's read-modify-write applies them.
struct PlaneModel {
    std::vector<uint8_t> planes[4];

    explicit PlaneModel(const pc98::GraphicsVram& vram) {
        for (int p = 0; p < 4; ++p)
            planes[p].assign(vram.plane(0, p), vram.plane(0, p) + pc98::GraphicsVram::kPlaneBytes);
    }
    // `g`: 32 bytes, left rows then right rows.
    void put(const uint8_t* g, unsigned x, unsigned y, uint16_t colour) {
        const unsigned s = x & 7;
        for (unsigned r = 0; r < 16; ++r) {
            const uint8_t bits[3] = {uint8_t(g[r] >> s), uint8_t(((g[r] << (8 - s)) | (g[16 + r] >> s)) & 0xFF),
                                     uint8_t((g[16 + r] << (8 - s)) & 0xFF)};
            for (unsigned i = 0; i < 3; ++i) {
                const unsigned offset = (y + r) * 80 + x / 8 + i;
                for (int p = 0; p < 4; ++p) {
                    const uint8_t tile = (colour >> p) & 1 ? 0xFF : 0x00;
                    planes[p][offset] = uint8_t((planes[p][offset] & ~bits[i]) | (tile & bits[i]));
                }
            }
        }
    }
};

class GraphicText : public ::testing::Test {
protected:
    // Background: a different byte on every plane and line, so that both the
    // set dots (which take the colour) and the clear ones (left alone) show.
    void SetUp() override {
        game_reset();
        for (int p = 0; p < 4; ++p) {
            uint8_t* plane = machine.vram().plane(0, p);
            for (unsigned i = 0; i < pc98::GraphicsVram::kPlaneBytes; ++i) plane[i] = uint8_t(i / 80 * 3 + p * 0x55);
        }
    }
    uint8_t plane_byte(int plane, unsigned offset) { return machine.vram().plane(0, plane)[offset]; }
    const uint8_t* user_glyph(uint8_t c) { return machine.cg().glyph(0x76 + (c >> 7), c & 0x7F); }
    void expect_planes(const PlaneModel& model) {
        for (int p = 0; p < 4; ++p)
            for (unsigned i = 0; i < pc98::GraphicsVram::kPlaneBytes; ++i)
                ASSERT_EQ(plane_byte(p, i), model.planes[p][i])
                    << "plane " << p << " line " << i / 80 << " byte " << i % 80;
    }
    void expect_hardware_left_clean() {
        EXPECT_EQ(machine.vram().charger().op(), pc98::GraphicsCharger::Op::Off);
        EXPECT_FALSE(machine.mode_flip_flops().cg_dot_access());
    }
    pc98::DosMachine machine;
};

TEST_F(GraphicText, UserGlyphsLandAtAnyDot) {
    set_user_glyph(machine, 'A', 0x81);
    set_user_glyph(machine, 0xC2, 0x3C);
    const struct {
        unsigned x;
        int advance;
        uint16_t colour;
    } cases[] = {{3, 16, 5}, {8, 16, 10}, {0, 16, 15}, {13, 16, 0}, {7, 12, 9}, {620, 16, 6}};
    for (const auto& c : cases) {
        SetUp();
        PlaneModel model(machine.vram());
        model.put(user_glyph('A'), c.x, 40, c.colour);
        model.put(user_glyph(0xC2), c.x + unsigned(c.advance), 40, c.colour);
        gtext_put_user(int(c.x), 40, c.advance, "A\xC2", c.colour);
        expect_planes(model);
        expect_hardware_left_clean();
    }
}

TEST_F(GraphicText, ByteAlignedGlyphLeavesItsThirdByte) {
    set_user_glyph(machine, 'B', 0xF0);
    PlaneModel before(machine.vram());
    gtext_put_user(8, 0, 16, "B", 15);
    for (unsigned r = 0; r < 16; ++r)
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(plane_byte(p, r * 80 + 0), before.planes[p][r * 80 + 0]);  // byte column 0 untouched
            EXPECT_EQ(plane_byte(p, r * 80 + 3), before.planes[p][r * 80 + 3]);  // third byte: no dots
            EXPECT_EQ(plane_byte(p, r * 80 + 1), before.planes[p][r * 80 + 1] | user_glyph('B')[r]);
            EXPECT_EQ(plane_byte(p, r * 80 + 2), before.planes[p][r * 80 + 2] | user_glyph('B')[16 + r]);
        }
}

TEST_F(GraphicText, EmptyStringDrawsNothingAndSwitchesOff) {
    machine.out(0x68, 0x0B);
    const PlaneModel before(machine.vram());
    gtext_put_user(0, 0, 16, "", 3);
    expect_planes(before);
    expect_hardware_left_clean();
}

TEST_F(GraphicText, KanjiComeFromTheGeneratorRom) {
    // 889Fh is JIS 3021h: row 30h, column 21h.
    const uint8_t* g = machine.cg().glyph(0x30, 0x21);
    bool any = false;
    for (int i = 0; i < 32; ++i) any |= g[i] != 0;
    ASSERT_TRUE(any) << "the ROM has no glyph for JIS 3021h";
    PlaneModel model(machine.vram());
    model.put(g, 19, 100, 2);
    model.put(g, 39, 100, 2);
    gtext_put_kanji(19, 100, 20, "\x88\x9F\x88\x9F\x88", 2);  // a lone lead byte ends the text
    expect_planes(model);
    expect_hardware_left_clean();
}

TEST_F(GraphicText, GlyphReadsBackAsCgGlyph) {
    set_user_glyph(machine, 0x90, 0x11);
    CgGlyph g;
    cg_read_glyph(0x90, g);
    const uint8_t* rom = machine.cg().glyph(0x77, 0x10);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(g.row[r][0], rom[r]);
        EXPECT_EQ(g.row[r][1], rom[16 + r]);
    }
    EXPECT_FALSE(machine.mode_flip_flops().cg_dot_access());
}

// The planes of both pages and which display lines' versions moved.
struct DrawnPages {
    std::vector<uint8_t> bytes;
    std::vector<bool> moved;
    bool operator==(const DrawnPages&) const = default;
};

// gtext_put_user against its reference, which reads every glyph byte
// through the ports and writes each byte on its own: at every shift, with
// glyphs overlapping, apart and touching, across the right edge and where
// the rows run past the end of the segment; strings of touching glyphs up to
// a whole line, ending at, before and past its last byte, and where the dot
// counter wraps; over dots already
// there, which a colour's cleared planes take away.
TEST_F(GraphicText, BlockRowsAreTheGlyphsDrawnByteByByte) {
    for (uint8_t c : {uint8_t('A'), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xC2)}) set_user_glyph(machine, c, c);
    const std::string four = "A\x7F\x80\xC2";
    std::string long_line;
    while (long_line.size() < 40) long_line += four;
    const std::string line39 = long_line.substr(0, 39);
    const struct {
        int x, y, advance;
        const std::string& text;
    } cases[] = {{0, 0, 16, four},       {1, 7, 16, four},     {2, 40, 12, four},    {3, 41, 20, four},
                 {4, 100, 8, four},      {5, 200, 24, four},   {6, 383, 16, four},   {7, 384, 16, four},
                 {627, 16, 16, four},    {600, 805, 16, four}, {9, 819, 16, four},   {11, -5, 16, four},
                 {0, 30, 16, line39},    {8, 30, 16, line39},  {15, 30, 16, line39}, {16, 30, 16, line39},
                 {0, 30, 16, long_line}, {-1, 30, 16, line39}, {3, 818, 16, line39}, {595, 60, 16, four},
                 {65500, 10, 16, four}};
    auto draw = [&](void (*put)(int, int, int, const char*, uint16_t), int x, int y, int advance,
                    const std::string& text) {
        SetUp();
        for (int page = 0; page < pc98::GraphicsVram::kPages; ++page)
            for (int p = 0; p < 4; ++p)
                for (uint32_t i = 0; i < pc98::GraphicsVram::kPlaneBytes; ++i)
                    machine.vram().plane(page, p)[i] = uint8_t(i * 7 + unsigned(p) * 61);
        std::vector<uint32_t> before;
        for (int page = 0; page < pc98::GraphicsVram::kPages; ++page)
            for (int line = 0; line < pc98::GraphicsVram::kVersionLines; ++line)
                before.push_back(machine.vram().line_version(page, line));
        put(x, y, advance, text.c_str(), 11);
        expect_hardware_left_clean();
        DrawnPages d;
        size_t i = 0;
        for (int page = 0; page < pc98::GraphicsVram::kPages; ++page) {
            for (int p = 0; p < 4; ++p)
                d.bytes.insert(d.bytes.end(), machine.vram().plane(page, p),
                               machine.vram().plane(page, p) + pc98::GraphicsVram::kPlaneBytes);
            for (int line = 0; line < pc98::GraphicsVram::kVersionLines; ++line)
                d.moved.push_back(machine.vram().line_version(page, line) != before[i++]);
        }
        return d;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "x " << c.x << " y " << c.y << " advance " << c.advance << ", " << c.text.size() << " glyphs");
        const DrawnPages want = draw(gtext_put_user_bytewise, c.x, c.y, c.advance, c.text);
        EXPECT_TRUE(draw(gtext_put_user, c.x, c.y, c.advance, c.text) == want);
    }
}

}  // namespace
