/*
 * Turns a text palette into sixteen 4-bit colours, refusing a file that leaves an index undefined.
 */
#include "palette.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

Palette16 read_palette(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Palette16 p{};
    std::array<bool, 16> seen{};
    std::string line;
    while (std::getline(in, line)) {
        auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        unsigned i, r, g, b;
        // Blank and comment-only lines give no index and are skipped; the index is decimal while
        // the guns are hex.
        if (!(ls >> std::dec >> i)) continue;
        if (!(ls >> std::hex >> r >> g >> b) || i > 15 || r > 15 || g > 15 || b > 15)
            throw std::runtime_error(path + ": bad palette line: " + line);
        p[i] = Rgb4{uint8_t(r), uint8_t(g), uint8_t(b)};
        // A repeated index overwrites the earlier entry.
        seen[i] = true;
    }
    for (bool s : seen)
        if (!s) throw std::runtime_error(path + ": palette needs all 16 entries");
    return p;
}
