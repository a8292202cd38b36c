#pragma once
#include <cstdint>
#include <string>

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG. Gives false and a message
// when the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error);

// Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG.
bool write_png_rgba(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error);
