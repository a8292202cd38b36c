#pragma once
// The picture sets of the game, drawn by code.
#include <vector>

#include "bfnt_writer.h"
#include "palette.h"

// 256 course tiles of 16 x 16; tile t is the picture of tile byte t.
std::vector<Pattern4> draw_course_tiles(const Palette16& palette);
// 96 car pictures of 32 x 32: three designs of 32 headings each, the first
// pointing right and each next one 11.25 degrees further counter-clockwise;
// colour 0 transparent.
std::vector<Pattern4> draw_cars(const Palette16& palette);
// The maker's logo, 320 x 160 as 50 tiles of 32 x 32 (row by row, ten a row).
std::vector<Pattern4> draw_maker_logo(const Palette16& palette);
// The library's name "VANTA.LIB" as nine 16 x 16 letters on colour 15, and
// a tenth plain tile; with the palette the logo sequence shows them in.
std::vector<Pattern4> draw_library_letters(const Palette16& palette);
Palette16 library_logo_palette();
