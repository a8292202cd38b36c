#pragma once
// The game's 16-colour palette (4-bit guns), shared by the course tiles and
// the cars. Colours 0 black, 7 white and 15 light grey are what the menus
// and panels rely on.
#include <array>
#include <cstdint>
#include <string>

struct Rgb4 {
    uint8_t r, g, b;  // 0..15 each
};

using Palette16 = std::array<Rgb4, 16>;

// Reads "index r g b" lines (hex digits 0-F, '#' comments). Throws on a
// malformed file.
Palette16 read_palette(const std::string& path);

// Colour names of the shared palette, as the art code uses them.
namespace pal {
constexpr uint8_t CLEAR = 0;  // black; transparent in sprites
constexpr uint8_t INK = 1;    // near black: outlines, tyres
constexpr uint8_t ASPHALT = 2;
constexpr uint8_t ASPHALT_LIGHT = 3;
constexpr uint8_t GRASS_DARK = 4;
constexpr uint8_t GRASS = 5;
constexpr uint8_t GRASS_LIGHT = 6;
constexpr uint8_t WHITE = 7;
constexpr uint8_t SAND = 8;
constexpr uint8_t BROWN = 9;
constexpr uint8_t RED = 10;
constexpr uint8_t YELLOW = 11;
constexpr uint8_t BLUE = 12;
constexpr uint8_t SKY = 13;
constexpr uint8_t ORANGE = 14;
constexpr uint8_t GREY = 15;
}  // namespace pal
