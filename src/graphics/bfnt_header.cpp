/*
 * Reads and checks the header at the handle's current position, and moves past the extension
 * records that follow it.
 */
#include <cstring>

#include "files/dos_calls.h"
#include "files/result_codes.h"
#include "graphics/patterns.h"

int16_t bfnt_header_read(uint16_t handle, PatternFileHeader* header) {
    constexpr uint16_t kSize = sizeof(PatternFileHeader);
    const int32_t got = sys_read(int16_t(handle), static_cast<void*>(header), kSize);
    if (got < 0) return int16_t(got);
    // A file too short to hold a header has no header.
    if (got != kSize || std::memcmp(header->magic, BFNT_MAGIC, sizeof BFNT_MAGIC) != 0) return ERR_BAD_FORMAT;
    return 0;
}

// The move is relative to the current position (origin 1), so call it straight after
// bfnt_header_read.
int16_t bfnt_ext_skip(uint16_t handle, const PatternFileHeader* header) {
    return sys_seek(int16_t(handle), int32_t(header->ext_size), 1) < 0 ? ERR_BAD_FORMAT : 0;
}
