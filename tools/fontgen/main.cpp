// zoltrax_fontgen UNIFONT_HEX OUT: writes the game's font wareme16.fnt,
// 256 glyphs of 16 x 16 in the one-bit BFNT form.
#include <cstdio>
#include <exception>

#include "bfnt_writer.h"
#include "byte_file.h"
#include "font.h"

// Returns 2 on a wrong argument count, 1 when reading, packing or writing throws, and 0 once the
// font is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zoltrax_fontgen UNIFONT_HEX OUT\n");
        return 2;
    }
    try {
        const auto unifont = read_unifont_wide(argv[1]);
        std::vector<std::vector<uint8_t>> glyphs;
        for (unsigned c = 0; c < 256; ++c) {
            Glyph g{};
            // The game's own symbols come first. A code with no symbol and no unifont glyph keeps
            // the zeroed g and is still stored, so that each later glyph stays at the index of its
            // code.
            if (!draw_symbol(c, g)) {
                const uint32_t cp = unifont_code_point(c);
                auto it = cp ? unifont.find(cp) : unifont.end();
                if (it != unifont.end()) g = embolden(it->second);
            }
            std::vector<uint8_t> bytes;
            for (uint16_t row : g) {
                // High byte first puts the leftmost dot in bit 7 of the first byte: 8001h becomes
                // 80h, 01h.
                bytes.push_back(uint8_t(row >> 8));
                bytes.push_back(uint8_t(row & 0xFF));
            }
            glyphs.push_back(bytes);
        }
        write_bytes(argv[2], bfnt_one_bit(glyphs, 16, 16));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoltrax_fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
