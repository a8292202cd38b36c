#pragma once
// A PNG file made without a compression library: 8-bit RGB, every row
// unfiltered, the image data in stored (uncompressed) deflate blocks. Any
// PNG reader takes it; it is larger than a compressed one, and for a
// program that has no zlib to link (the browser build).
#include <cstdint>
#include <vector>

// The file's bytes for `width` x `height` pixels of 0x00RRGGBB.
std::vector<uint8_t> png_stored(const uint32_t* pixels, int width, int height);
