#pragma once
// Building BFNT font files for the loader tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FontLayout {
    uint8_t colour_format = 0;
    uint16_t width = 16;
    uint16_t height = 16;
    uint16_t first = 0;
    uint16_t last = 255;
    uint16_t ext_size = 0;
    bool good_magic = true;
};

// Glyph byte i of code c in the files the tests build.
inline uint8_t font_byte(unsigned c, unsigned i, uint8_t seed) { return uint8_t(c * 31 + i * 7 + seed); }

// Header, `ext_size` bytes of extension, then (last - first + 1) glyphs of
// ((width + 7) / 8) * height bytes, minus `cut` bytes at the end.
inline std::vector<uint8_t> make_font(const FontLayout& s, uint8_t seed = 0, size_t cut = 0) {
    std::vector<uint8_t> f(32, 0);
    const char magic[5] = {'B', 'F', 'N', 'T', s.good_magic ? '\x1A' : '\x1B'};
    for (int i = 0; i < 5; ++i) f[size_t(i)] = uint8_t(magic[i]);
    f[5] = s.colour_format;
    auto word = [&](size_t at, uint16_t v) {
        f[at] = uint8_t(v);
        f[at + 1] = uint8_t(v >> 8);
    };
    word(8, s.width);
    word(10, s.height);
    word(12, s.first);
    word(14, s.last);
    word(0x1C, s.ext_size);
    word(0x1E, s.ext_size);
    for (unsigned i = 0; i < s.ext_size; ++i) f.push_back(0xEE);
    const unsigned glyph = unsigned((s.width + 7) / 8) * s.height;
    for (unsigned c = s.first; c <= s.last; ++c)
        for (unsigned i = 0; i < glyph; ++i) f.push_back(font_byte(c, i, seed));
    f.resize(f.size() - cut);
    return f;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return;
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
}
