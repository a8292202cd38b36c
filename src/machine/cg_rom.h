#pragma once
#include <cstdint>

namespace pc98 {

// The character generator ROM, generated at build time from unifont.
constexpr int kKanjiRows = 94;     // JIS rows 21h-7Eh
constexpr int kKanjiColumns = 94;  // JIS columns 21h-7Eh

// Half-width glyphs 00h-FFh, 16 rows each, bit 7 leftmost.
extern const uint8_t kHalfWidthRom[256 * 16];
// JIS X 0208 glyphs in row-major JIS order, 32 bytes each: the left half's
// 16 rows, then the right half's. Unassigned codes are blank.
extern const uint8_t kKanjiRom[kKanjiRows * kKanjiColumns * 32];

}  // namespace pc98
