#pragma once
#include <cstdint>
#include <string>

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG. Gives false and a message
// when the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error);
