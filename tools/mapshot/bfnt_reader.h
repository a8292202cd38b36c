#pragma once
// Four-bit BFNT files read back into pixels and palette, for the pictures.
#include <cstdint>
#include <string>
#include <vector>

struct PatternSheet {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> patterns;  // colour numbers, row-major
    uint32_t rgb[16] = {};                       // 0x00RRGGBB
};

// Throws on a file that is not a four-bit BFNT file with a palette.
PatternSheet read_bfnt(const std::string& path);
std::vector<uint8_t> read_file(const std::string& path);
