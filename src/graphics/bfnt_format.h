#pragma once
// The BFNT pattern file: a 32-byte header, extension records (ext_size
// bytes), the palette when the header says so, then the patterns from
// first_code to last_code, row by row: four-bit pictures two pixels a byte
// (the left pixel in the high nibble), one-bit fonts eight dots a byte
// (bit 7 leftmost). Numbers are little-endian. Read by the game, written and
// read by the data tools: this header needs nothing but the C++ library.
#include <cstdint>

#pragma pack(push, 1)
struct PatternFileHeader {
    uint8_t magic[5];       // "BFNT", 1Ah
    uint8_t colour_format;  // bit 7 palette follows; bits 0..6: 3 four-bit, 0 one-bit
    uint8_t reserved_06;
    uint8_t reserved_07;
    uint16_t width_dots;  // multiple of 8
    uint16_t height_dots;
    uint16_t first_code;
    uint16_t last_code;
    uint8_t name[8];
    uint8_t reserved_18[4];
    uint16_t ext_size;           // bytes of extension records after the header
    uint16_t first_record_size;  // length of the first extension record
};
#pragma pack(pop)
static_assert(sizeof(PatternFileHeader) == 32);

constexpr uint8_t BFNT_MAGIC[5] = {'B', 'F', 'N', 'T', 0x1A};
constexpr uint8_t BFNT_PALETTE_FLAG = 0x80;
constexpr uint8_t BFNT_FORMAT_MASK = 0x7F;
constexpr uint8_t BFNT_FORMAT_4BIT = 3;
constexpr uint8_t BFNT_FORMAT_1BIT = 0;
constexpr uint8_t BFNT_EXT_TRANSPARENT = 0x10;  // record type carrying the transparent colour

// The palette: 16 entries of blue, red, green, each gun in a high nibble.
constexpr uint16_t BFNT_PALETTE_ENTRIES = 16;
constexpr uint16_t BFNT_PALETTE_BYTES = 3 * BFNT_PALETTE_ENTRIES;
constexpr uint16_t BFNT_PALETTE_BLUE = 0;
constexpr uint16_t BFNT_PALETTE_RED = 1;
constexpr uint16_t BFNT_PALETTE_GREEN = 2;
