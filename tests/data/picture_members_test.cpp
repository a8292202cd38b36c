// The pattern files and the font, read by the program's own loaders.
#include <algorithm>
#include <array>
#include <cmath>

#include "data_fixture.h"
#include "graphics/palette.h"
#include "support/course_list.h"
#include "text/user_font.h"

namespace {

// Colour number of pixel (x, y) of a loaded pattern (planes 0..3 after the mask).
int pattern_pixel(uint16_t number, int x, int y) {
    const uint16_t size = pattern_size[number];
    const int b = size >> 8, s = b * (size & 0xFF);
    int c = 0;
    for (int k = 0; k < 4; ++k)
        c |= (peekb(pattern_segment[number], uint16_t((k + 1) * s + y * b + x / 8)) >> (7 - x % 8) & 1) << k;
    return c;
}

// Relative luminance of a colour given as 4-bit guns (each shown as v * 17).
double luminance(int r, int g, int b) {
    auto linear = [](int v) {
        const double c = v / 15.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// Contrast ratio of two luminances (1 = none, 21 = black on white).
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Guns of colour number i of the current palette.
std::array<int, 3> palette_guns(int i) {
    return {current_palette[i][0] >> 4, current_palette[i][1] >> 4, current_palette[i][2] >> 4};
}

bool allowed_map_byte(uint8_t t) {
    return t == 0x02 || t == 0x40 || (t >= 0x03 && t <= 0x07) || (t >= 0x18 && t <= 0x2F) || (t >= 0x44 && t <= 0x65) ||
           (t >= 0x81 && t <= 0x8C) || (t >= 0x90 && t <= 0x93);
}

}  // namespace

TEST_F(DataTest, PatternFilesLoadWithTheirCountsAndSizes) {
    struct File {
        const char* name;
        int16_t count;
        uint16_t size;  // bytes per row << 8 | rows
    };
    const File files[] = {{"zoltmap.bft", 256, 0x0210},
                          {"zoltcar.bft", 96, 0x0420},
                          {"logo2p.bft", 50, 0x0420},
                          {"vxlogo.bft", 10, 0x0210}};
    uint16_t first = 0;
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(pattern_file_load(f.name), f.count);
        EXPECT_EQ(pattern_count, first + f.count);
        EXPECT_EQ(pattern_size[first], f.size);
        EXPECT_EQ(pattern_size[first + f.count - 1], f.size);
        first = uint16_t(first + f.count);
    }
}

TEST_F(DataTest, SharedPaletteKeepsTheMenuColours) {
    for (const char* name : {"zoltmap.bft", "zoltcar.bft"}) {
        SCOPED_TRACE(name);
        ASSERT_GT(pattern_file_load(name), 0);
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(current_palette[0][g] & 0xF0, 0x00) << "colour 0 is black";
            EXPECT_EQ(current_palette[7][g] & 0xF0, 0xF0) << "colour 7 is white";
            EXPECT_GE(current_palette[15][g] & 0xF0, 0x90) << "colour 15 is a light grey";
            EXPECT_LE(current_palette[15][g] & 0xF0, 0xE0);
        }
        const auto [lo, hi] =
            std::minmax({current_palette[15][0] & 0xF0, current_palette[15][1] & 0xF0, current_palette[15][2] & 0xF0});
        EXPECT_LE(hi - lo, 0x10) << "grey, not a colour";
    }
    // Tiles and cars share one palette.
    const std::vector<uint8_t> map = read_host(DATA_DIR + "/zoltmap.bft"), car = read_host(DATA_DIR + "/zoltcar.bft");
    EXPECT_TRUE(std::equal(map.begin() + 32, map.begin() + 80, car.begin() + 32));
}

TEST_F(DataTest, RaceTextReadsOverTheRoadAndTheTyreWalls) {
    // The race's text lies over the course in the text layer's full-intensity
    // colours: black (car names of the starting grid) and white (the panel)
    // both stand out from the road's colour, and the painted tyre walls carry
    // no colour close to the text's pure red (a course record message).
    ASSERT_EQ(pattern_file_load("zoltmap.bft"), 256);
    const uint16_t asphalt = 0x02, painted_tyres = 0x82;
    std::array<int, 16> uses{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ++uses[size_t(pattern_pixel(asphalt, x, y))];
    const auto road = palette_guns(int(std::max_element(uses.begin(), uses.end()) - uses.begin()));
    const double road_luminance = luminance(road[0], road[1], road[2]);
    EXPECT_GE(contrast(road_luminance, 0.0), 4.0) << "black text on the road";
    EXPECT_GE(contrast(road_luminance, 1.0), 4.0) << "white text on the road";
    int text_red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto [r, g, b] = palette_guns(pattern_pixel(painted_tyres, x, y));
            text_red += r >= 12 && g <= 4 && b <= 4;
        }
    EXPECT_EQ(text_red, 0) << "dots of the painted tyre walls in the text's red";
}

TEST_F(DataTest, CarsAreOpaqueOnlyInTheMiddleAndFaceTheirStep) {
    ASSERT_EQ(pattern_file_load("zoltcar.bft"), 96);
    for (uint16_t n = 0; n < 96; ++n) {
        // The corners of every picture are transparent, its centre is not.
        EXPECT_EQ(pattern_pixel(n, 0, 0), 0) << n;
        EXPECT_EQ(pattern_pixel(n, 31, 31), 0) << n;
        EXPECT_NE(pattern_pixel(n, 16, 16), 0) << n;
    }
    // The first heading points right and the ninth up: the car is long along its heading.
    auto extent = [](uint16_t n, bool across) {
        int lo = 32, hi = -1;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (pattern_pixel(n, x, y) != 0) {
                    int v = across ? y : x;
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
        return hi - lo;
    };
    for (uint16_t design : {uint16_t(0), uint16_t(32), uint16_t(64)}) {
        EXPECT_GT(extent(design, false), extent(design, true) + 6) << design;
        EXPECT_GT(extent(uint16_t(design + 8), true), extent(uint16_t(design + 8), false) + 6) << design;
    }
}

TEST_F(DataTest, LibraryLettersStandOnThePanelColour) {
    ASSERT_EQ(pattern_file_load("vxlogo.bft"), 10);
    for (uint16_t n = 0; n < 9; ++n) {
        EXPECT_EQ(pattern_pixel(n, 0, 0), 15) << n;
        EXPECT_EQ(pattern_pixel(n, 15, 15), 15) << n;
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ink += pattern_pixel(n, x, y) != 15;
        EXPECT_GT(ink, 6) << "letter " << n;
    }
}

TEST_F(DataTest, TileWallClassesFollowTheirBytes) {
    // Every byte the maps use is one of the allowed ones; the pictures of the
    // road and the grass are what their names say (mostly grey, mostly green).
    for (int16_t course : test_support::listed_course_numbers()) {
        const std::string map = test_support::course_file("zoltmap", course);
        const std::vector<uint8_t> m = dos_bytes(map.c_str());
        ASSERT_FALSE(m.empty()) << map;
        for (size_t i = 0; i < m.size(); ++i)
            ASSERT_TRUE(allowed_map_byte(m[i])) << map << " cell " << i << " byte " << int(m[i]);
    }
    ASSERT_EQ(pattern_file_load("zoltmap.bft"), 256);
    auto share = [](uint16_t n, std::initializer_list<int> colours) {
        int hits = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c : colours) hits += pattern_pixel(n, x, y) == c;
        return hits / 256.0;
    };
    EXPECT_GT(share(0x02, {2, 3}), 0.9);
    EXPECT_GT(share(0x40, {4, 5, 6}), 0.9);
}

TEST_F(DataTest, FontLoadsIntoBothPlacesWithItsSymbols) {
    ASSERT_EQ(cg_load_font("wareme16.fnt"), 1);
    ASSERT_EQ(font_bank_load("wareme16.fnt"), 0);
    auto dots = [](uint8_t code) {
        CgGlyph g;
        cg_read_glyph(code, g);
        int n = 0;
        for (auto& row : g.row) n += __builtin_popcount(row[0]) + __builtin_popcount(row[1]);
        return n;
    };
    for (uint8_t c : {'0', '9', 'A', 'Z', 'a', 'z', '!', '\'', '"', '-'}) EXPECT_GT(dots(c), 6) << "code " << int(c);
    EXPECT_EQ(dots(' '), 0);
    for (int c = 1; c <= 0x1F; ++c) {
        if (c == 0x06 || (c >= 0x0D && c <= 0x0F)) continue;  // free codes
        EXPECT_GT(dots(uint8_t(c)), 8) << "symbol " << c;
    }
    // The lamp: 4 x 4 glyphs 10h..1Fh of one disc, lit in its middle and dark at its corners.
    auto lamp_dot = [](int x, int y) {
        CgGlyph g;
        cg_read_glyph(uint8_t(0x10 + (y / 16) * 4 + x / 16), g);
        return g.row[y % 16][(x % 16) / 8] >> (7 - x % 8) & 1;
    };
    EXPECT_EQ(lamp_dot(32, 40), 1);
    EXPECT_EQ(lamp_dot(1, 1), 0);
    EXPECT_EQ(lamp_dot(62, 62), 0);
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += lamp_dot(x, y) != lamp_dot(63 - x, 63 - y) ? 0 : 1;
    EXPECT_GT(lit, 64 * 64 * 9 / 10) << "the lamp is round";
    // The bank holds the same glyphs as the character generator.
    CgGlyph g;
    cg_read_glyph('A', g);
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(peekb(uint16_t(font_bank.font_segment + 'A' * font_bank.font_glyph_paras), uint16_t(r * 2)),
                  g.row[r][0]);
}
