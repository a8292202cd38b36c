/*
 * Decodes a four-bit BFNT file held wholly in memory: header, then palette, then the packed
 * patterns back to back. The file size is checked before the bytes it must cover are read. The
 * result has one colour number per byte and a palette widened to 8 bits per gun.
 */
#include "bfnt_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "graphics/bfnt_format.h"

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

PatternSheet read_bfnt(const std::string& path) {
    const std::vector<uint8_t> f = read_file(path);
    PatternFileHeader h;
    size_t pos = sizeof h + BFNT_PALETTE_BYTES;
    if (f.size() < pos) throw std::runtime_error(path + ": not a four-bit BFNT file");
    std::memcpy(&h, f.data(), sizeof h);
    if (h.colour_format != (BFNT_PALETTE_FLAG | BFNT_FORMAT_4BIT) || h.ext_size != 0)
        throw std::runtime_error(path + ": not a four-bit BFNT file");
    PatternSheet s;
    s.width = int(h.width_dots);
    s.height = int(h.height_dots);
    // Both codes are inclusive, so codes 0 to 255 mean 256 patterns.
    const size_t count = size_t(h.last_code - h.first_code + 1);
    for (size_t i = 0; i < BFNT_PALETTE_ENTRIES; ++i) {
        const uint8_t* entry = f.data() + sizeof h + 3 * i;
        const unsigned r = entry[BFNT_PALETTE_RED] >> 4, g = entry[BFNT_PALETTE_GREEN] >> 4,
                       b = entry[BFNT_PALETTE_BLUE] >> 4;
        // Multiplying by 17 repeats the nibble: 15 becomes 255 and 8 becomes 136.
        s.rgb[i] = (r * 17) << 16 | (g * 17) << 8 | b * 17;
    }
    const size_t bytes = size_t(s.width * s.height / 2);
    if (f.size() < pos + count * bytes) throw std::runtime_error(path + ": short");
    for (size_t k = 0; k < count; ++k) {
        std::vector<uint8_t> px;
        for (size_t i = 0; i < bytes; ++i) {
            // The high nibble is the left pixel of the pair.
            px.push_back(f[pos + i] >> 4);
            px.push_back(f[pos + i] & 15);
        }
        pos += bytes;
        s.patterns.push_back(std::move(px));
    }
    return s;
}
