#include <cstring>

#include "files/dos_calls.h"
#include "files/sjis.h"

namespace {

// The environment block is at most 32 KiB; nothing is read beyond it.
constexpr uint32_t ENVIRONMENT_LIMIT = 0x8000;

}  // namespace

bool program_path(char* dst) {
    dst[0] = 0;
    const uint16_t env = peekw(sys_psp_segment(), 0x2C);
    // Variables "NAME=value\0" follow each other; an empty one closes the list.
    uint32_t off = 0;
    while (off < ENVIRONMENT_LIMIT) {
        if (peekb(env, uint16_t(off)) == 0) break;
        while (off < ENVIRONMENT_LIMIT && peekb(env, uint16_t(off)) != 0) ++off;
        ++off;
    }
    if (off + 3 > ENVIRONMENT_LIMIT) return false;
    ++off;  // the closing zero
    if (peekw(env, uint16_t(off)) != 1) return false;
    off += 2;
    for (uint32_t i = 0; i < PATH_BYTES; ++i) {
        if (off + i >= ENVIRONMENT_LIMIT) break;
        const uint8_t c = peekb(env, uint16_t(off + i));
        dst[i] = char(c);
        if (c == 0) return true;
    }
    dst[0] = 0;  // a path that does not fit is not cut short
    return false;
}

const char* path_file_part(const char* path) {
    const char* part = path;
    for (const char* p = path; *p != 0; ++p) {
        const uint8_t c = uint8_t(*p);
        if (sjis_lead_byte(c)) {
            if (p[1] == 0) break;
            ++p;  // the trail byte is never a separator
            continue;
        }
        if (c == ':' || c == '/' || c == '\\') part = p + 1;
    }
    return part;
}

char* path_file_part(char* path) { return const_cast<char*>(path_file_part(static_cast<const char*>(path))); }
