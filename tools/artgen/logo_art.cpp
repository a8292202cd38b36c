// The maker's logo (KUMO SOFT: a red disc crossed by white speed bars beside
// the name in blue block letters) and the library's name letters.
#include <cmath>
#include <string>

#include "art.h"
#include "block_letters.h"
#include "canvas.h"

namespace {

// Block letters with rounded cells: cell size c, top left (x, y).
void block_text(Canvas& cv, const std::string& text, double x, double y, double c, const Colour& col) {
    // A character for which block_letter gives no rows draws nothing, yet x still moves on, so it
    // leaves a gap as wide as a letter.
    for (char ch : text) {
        // Seven rows of five cells; bit 4 of a row is the leftmost cell, because column k is
        // tested with a shift of 4 - k.
        const uint8_t* rows = block_letter(ch);
        if (rows)
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < 5; ++k)
                    if (rows[r] >> (4 - k) & 1) {
                        double x0 = x + k * c, y0 = y + r * c;
                        // Two overlapping bars form one cell: each stops 0.12 c short in one
                        // direction, which notches the four corners. With c = 12 the notch is 1.44
                        // canvas pixels.
                        cv.rect(x0 + c * 0.12, y0, x0 + c * 0.88, y0 + c, col);
                        cv.rect(x0, y0 + c * 0.12, x0 + c, y0 + c * 0.88, col);
                    }
        // Five cells of letter and one of space; at c = 12 the next letter starts 72 canvas pixels
        // further on.
        x += 6 * c;
    }
}

// Reduces the whole canvas once and then slices the result, row by row from the top left. The
// divisions drop any remainder narrower than a tile. A 320 x 160 picture cut at 32 gives ten
// columns and five rows, 50 tiles.
std::vector<Pattern4> cut(const Canvas& cv, int scale, int tile, const Palette16& palette, bool transparent) {
    Pattern4 whole = cv.reduce(scale, palette, transparent);
    std::vector<Pattern4> tiles;
    for (int ty = 0; ty < whole.height / tile; ++ty)
        for (int tx = 0; tx < whole.width / tile; ++tx) {
            Pattern4 t;
            t.width = t.height = tile;
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x)
                    t.pixels.push_back(whole.pixels[size_t((ty * tile + y) * whole.width + tx * tile + x)]);
            tiles.push_back(t);
        }
    return tiles;
}

}  // namespace

// Positions are written in final pixels times S, and later shapes cover earlier ones, so each
// shadow has to be drawn before the shape that casts it.
std::vector<Pattern4> draw_maker_logo(const Palette16& palette) {
    constexpr int S = 2;
    Canvas cv(320 * S, 160 * S);
    auto c = [&](uint8_t i) { return palette_colour(palette, i); };
    // Emblem: a disc with a shadow, three speed bars running out of it.
    const double ex = 70 * S, ey = 72 * S, er = 46 * S;
    cv.disc(ex + 4 * S, ey + 4 * S, er, c(pal::GREY));
    cv.disc(ex, ey, er, c(pal::RED));
    // White at 0.62 and red again at 0.44 of the radius leave a white ring from about 20 to 28.5
    // final pixels from the centre.
    cv.disc(ex, ey, er * 0.62, c(pal::WHITE));
    cv.disc(ex, ey, er * 0.44, c(pal::RED));
    for (int i = 0; i < 3; ++i) {
        // The bars lie 18 pixels apart around the centre and shrink downwards: lengths 60, 48 and
        // 36. Their lower edge is shifted 8 pixels right, which makes them lean.
        double y = ey - 18 * S + i * 18 * S, len = (60 - 12 * i) * S;
        cv.polygon({{ex - 10 * S, y - 4 * S},
                    {ex + len, y - 4 * S},
                    {ex + len + 8 * S, y + 4 * S},
                    {ex - 10 * S + 8 * S, y + 4 * S}},
                   c(i == 1 ? pal::YELLOW : pal::WHITE));
    }
    // The name, with a drop shadow.
    block_text(cv, "KUMO", 136 * S + 3 * S, 36 * S + 3 * S, 6.0 * S, c(pal::GREY));
    block_text(cv, "KUMO", 136 * S, 36 * S, 6.0 * S, c(pal::BLUE));
    block_text(cv, "SOFT", 150 * S + 2 * S, 88 * S + 2 * S, 4.0 * S, c(pal::GREY));
    block_text(cv, "SOFT", 150 * S, 88 * S, 4.0 * S, c(pal::INK));
    // Underline in the emblem's colours.
    cv.rect(24 * S, 132 * S, 296 * S, 136 * S, c(pal::RED));
    cv.rect(24 * S, 138 * S, 296 * S, 140 * S, c(pal::BLUE));
    return cut(cv, S, 32, palette, true);
}

Palette16 library_logo_palette() {
    Palette16 p{};
    p[0] = {0, 0, 0};
    // Colours 1..12 go round the colour wheel for the spinning shapes.
    for (int i = 0; i < 12; ++i) {
        // h equals i / 2, so two colours fall into each of the six sectors and f is 0 or 0.5. For
        // i = 3, h is 1.5, which gives r = 0.5, g = 1, b = 0 and the guns 9, 15, 3.
        double h = double(i) / 12.0 * 6.0;
        double f = h - std::floor(h);
        double r, g, b;
        switch (int(h)) {
        case 0: r = 1, g = f, b = 0; break;
        case 1: r = 1 - f, g = 1, b = 0; break;
        case 2: r = 0, g = 1, b = f; break;
        case 3: r = 0, g = 1 - f, b = 1; break;
        case 4: r = f, g = 0, b = 1; break;
        default: r = 1, g = 0, b = 1 - f; break;
        }
        // Maps 0..1 to 3..15, so even the weakest gun of a wheel colour stays above zero.
        auto gun = [](double v) { return uint8_t(std::lround(3 + v * 12)); };
        p[size_t(i + 1)] = {gun(r), gun(g), gun(b)};
    }
    p[13] = {1, 2, 5};     // letters
    p[14] = {7, 7, 9};     // letter shadow
    p[15] = {12, 12, 13};  // the panel
    return p;
}

std::vector<Pattern4> draw_library_letters(const Palette16& palette) {
    constexpr int S = 4;
    const std::string name = "VANTA.LIB";
    std::vector<Pattern4> out;
    // Ten patterns for a name of nine letters: the last one is the bare panel colour.
    for (size_t i = 0; i < 10; ++i) {
        Canvas cv(16 * S, 16 * S);
        cv.fill(palette_colour(palette, 15));
        if (i < name.size()) {
            const std::string letter(1, name[i]);
            // A letter of 2-pixel cells is 10 x 14 pixels. From (3, 1) it reaches (13, 15), and
            // its shadow, one pixel further each way, ends at (14, 16), just inside the 16-pixel
            // square.
            block_text(cv, letter, 3.0 * S + S, 1.0 * S + S, 2.0 * S, palette_colour(palette, 14));
            block_text(cv, letter, 3.0 * S, 1.0 * S, 2.0 * S, palette_colour(palette, 13));
        }
        out.push_back(cv.reduce(S, palette, false));
    }
    return out;
}
