/*
 * Loads the four-bit patterns of a BFNT file into the pattern bank. load_open takes the file
 * strictly in order: header, extension records, palette, patterns. Each pattern is split from
 * packed pixels into four planes in a scratch block, which pattern_register then copies and gives
 * a mask. After a failure, patterns already registered and a palette already read stay in place.
 */
#include <cstring>

#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"

namespace {
PatternFileHeader pattern_header;

// The transparent colour from the extension records in `ext` (ext_size
// bytes), or -13 when the chain runs outside the block or a record is too
// short to hold what it must.
int transparent_from_extension(const uint8_t* ext, uint32_t ext_size, uint32_t first_len) {
    int t = 0;
    bool found = false;
    uint32_t pos = 0, len = first_len;
    while (len != 0) {
        // A record ends with the two-byte length of the next one, and 0 ends the chain. Every
        // record is at least 2 bytes long, so the position grows each time and the bound on
        // ext_size ends the walk.
        if (len < 2 || pos + len > ext_size) return ERR_BAD_FORMAT;
        // The type is the record's first byte and the colour the low nibble of its fourth. Only
        // the first record of this type counts.
        if (ext[pos] == BFNT_EXT_TRANSPARENT && !found) {
            if (len < 4) return ERR_BAD_FORMAT;
            t = ext[pos + 3] & 0x0F;
            found = true;
        }
        const uint32_t next = uint32_t(ext[pos + len - 2] | (ext[pos + len - 1] << 8));
        pos += len;
        len = next;
    }
    return t;
}

// Eight pixels (four file bytes, left pixel in the high nibble) to one byte
// per plane, the first pixel in bit 7.
void convert_group(const uint8_t* src, uint8_t out[4]) {
    unsigned planes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const unsigned hi = src[i] >> 4, lo = src[i] & 0x0F;
        // Each file byte adds two bits to every plane. For the bytes 12h, 00h, 00h, 00h the pixels
        // 1 and 2 come first, giving 80h in plane 0 and 40h in plane 1.
        for (int k = 0; k < 4; ++k) planes[k] = (planes[k] << 2) | (((hi >> k) & 1) << 1) | ((lo >> k) & 1);
    }
    for (int k = 0; k < 4; ++k) out[k] = uint8_t(planes[k]);
}

int16_t load_open(int16_t handle) {
    std::memset(&pattern_header, 0, sizeof pattern_header);
    if (const int16_t read = bfnt_header_read(uint16_t(handle), &pattern_header); read != 0) return read;
    const PatternFileHeader& h = pattern_header;
    if ((h.colour_format & BFNT_FORMAT_MASK) != BFNT_FORMAT_4BIT) return ERR_BAD_FORMAT;
    // Shapes the bank cannot hold: a block of five planes must fit one
    // 16-bit allocation and the size word one byte per dimension.
    if (h.last_code < h.first_code || h.width_dots == 0 || (h.width_dots & 7) != 0 || h.height_dots == 0 ||
        h.height_dots > 255 || h.width_dots / 8 > 255)
        return ERR_BAD_FORMAT;
    const uint32_t b = h.width_dots / 8u;
    const uint32_t s = b * h.height_dots;
    // The largest plane that passes is 13107 bytes. The test also keeps 4 * s, the size of one
    // pattern in the file, within the 16-bit count given to sys_read.
    if (5 * s > 0xFFFF) return ERR_BAD_FORMAT;
    const uint32_t n = uint32_t(h.last_code) - h.first_code + 1;

    int t = 0;
    if (h.ext_size != 0) {
        const int32_t area = temp_alloc(h.ext_size);
        if (area < 0) return ERR_NO_MEMORY;
        const uint16_t seg = uint16_t(area);
        const int32_t r = sys_read(handle, FarPtr{seg, 0}, h.ext_size);
        // A short read and a DOS error both become ERR_BAD_FORMAT, and the block is freed before t
        // is tested so that no path keeps it.
        t = r == h.ext_size ? transparent_from_extension(far_ram(seg, 0), h.ext_size, h.first_record_size)
                            : ERR_BAD_FORMAT;
        temp_free(seg);
        if (t < 0) return int16_t(t);
    }

    if (h.colour_format & BFNT_PALETTE_FLAG) {
        uint8_t file_palette[BFNT_PALETTE_BYTES];
        if (sys_read(handle, file_palette, BFNT_PALETTE_BYTES) != BFNT_PALETTE_BYTES) return ERR_BAD_FORMAT;
        // Memory order red, green, blue.
        for (int i = 0; i < BFNT_PALETTE_ENTRIES; ++i) {
            const uint8_t* entry = file_palette + 3 * i;
            current_palette[i][0] = entry[BFNT_PALETTE_RED];
            current_palette[i][1] = entry[BFNT_PALETTE_GREEN];
            current_palette[i][2] = entry[BFNT_PALETTE_BLUE];
        }
    }

    const int32_t file_area = temp_alloc(4 * s);
    if (file_area < 0) return ERR_NO_MEMORY;
    const int32_t plane_area = temp_alloc(4 * s);
    if (plane_area < 0) {
        temp_free(uint16_t(file_area));
        return ERR_NO_MEMORY;
    }
    const uint16_t file_seg = uint16_t(file_area), plane_seg = uint16_t(plane_area);
    const uint8_t* packed = far_ram(file_seg, 0);
    uint8_t* planes = far_ram(plane_seg, 0);
    // A 16 x 16 pattern has b = 2 and s = 32: its size word is 0210h, and it takes 128 bytes in
    // the file and 160 in the bank.
    const uint16_t size_word = uint16_t((b << 8) | h.height_dots);
    // The count fits: a file with more patterns than the bank's 512 slots ends in
    // pattern_register's error instead.
    int16_t result = int16_t(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (sys_read(handle, FarPtr{file_seg, 0}, uint16_t(4 * s)) != int32_t(4 * s)) {
            result = ERR_BAD_FORMAT;
            break;
        }
        const uint8_t* src = packed;
        // Four file bytes make one byte in each plane, so src moves four times as fast as offset;
        // plane k starts at k * s.
        for (uint32_t offset = 0; offset < s; ++offset, src += 4) {
            uint8_t out[4];
            convert_group(src, out);
            for (uint32_t k = 0; k < 4; ++k) planes[k * s + offset] = out[k];
        }
        const int16_t reg = pattern_register(size_word, FarPtr{plane_seg, 0}, uint8_t(t));
        if (reg < 0) {
            result = reg;
            break;
        }
    }
    temp_free(plane_seg);
    temp_free(file_seg);
    return result;
}
}  // namespace

int16_t pattern_file_load(const char* name) {
    const int16_t handle = sys_open_read(name);
    if (handle < 0) return handle;
    const int16_t result = load_open(handle);
    sys_close(handle);
    return result;
}
