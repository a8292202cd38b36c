#include "bfnt_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

PatternSheet read_bfnt(const std::string& path) {
    const std::vector<uint8_t> f = read_file(path);
    auto w16 = [&](size_t o) { return unsigned(f[o] | f[o + 1] << 8); };
    if (f.size() < 80 || f[5] != 0x83 || w16(0x1C) != 0) throw std::runtime_error(path + ": not a four-bit BFNT file");
    PatternSheet s;
    s.width = int(w16(8));
    s.height = int(w16(10));
    const size_t count = w16(14) - w16(12) + 1;
    for (int i = 0; i < 16; ++i) {
        unsigned b = f[size_t(32 + 3 * i)] >> 4, r = f[size_t(33 + 3 * i)] >> 4, g = f[size_t(34 + 3 * i)] >> 4;
        s.rgb[i] = (r * 17) << 16 | (g * 17) << 8 | b * 17;
    }
    size_t pos = 80;
    const size_t bytes = size_t(s.width * s.height / 2);
    if (f.size() < pos + count * bytes) throw std::runtime_error(path + ": short");
    for (size_t k = 0; k < count; ++k) {
        std::vector<uint8_t> px;
        for (size_t i = 0; i < bytes; ++i) {
            px.push_back(f[pos + i] >> 4);
            px.push_back(f[pos + i] & 15);
        }
        pos += bytes;
        s.patterns.push_back(std::move(px));
    }
    return s;
}
