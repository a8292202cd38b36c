#include <cstring>

#include "files/heap.h"
#include "files/result_codes.h"
#include "graphics/patterns.h"
#include "machine/bus.h"

uint16_t pattern_size[PATTERN_LIMIT];
uint16_t pattern_segment[PATTERN_LIMIT];
uint16_t pattern_count = 0;
uint32_t pattern_bank_version = 0;

int16_t pattern_slot_set(uint16_t number, uint16_t size, uint16_t block) {
    if (number >= PATTERN_LIMIT) return ERR_BAD_PATTERN;
    ++pattern_bank_version;
    if (number < pattern_count) {
        if (pattern_size[number] != 0) mem_free(pattern_segment[number]);
    } else {
        pattern_count = uint16_t(number + 1);
    }
    pattern_size[number] = size;
    pattern_segment[number] = block;
    return 0;
}

int16_t pattern_register(uint16_t size, pc98::FarPtr planes, uint8_t transparent) {
    const uint32_t s = uint32_t(size >> 8) * (size & 0xFF);
    if (5 * s > 0xFFFF) return ERR_NO_MEMORY;
    const uint16_t block = mem_alloc(uint16_t(5 * s));
    if (!block) return ERR_NO_MEMORY;
    const int16_t set = pattern_slot_set(pattern_count, size, block);
    if (set < 0) {
        mem_free(block);
        return set;
    }
    uint8_t* dst = far_ram(block, 0);
    std::memcpy(dst + s, far_ram(planes.seg, planes.off), 4 * s);
    // Mask: 1 wherever some plane differs from the transparent colour's bit.
    uint8_t spread[4];
    for (int k = 0; k < 4; ++k) spread[k] = (transparent >> k) & 1 ? 0xFF : 0x00;
    uint8_t* p0 = dst + s;
    uint8_t* p1 = dst + 2 * s;
    uint8_t* p2 = dst + 3 * s;
    uint8_t* p3 = dst + 4 * s;
    for (uint32_t i = 0; i < s; ++i)
        dst[i] = uint8_t((p0[i] ^ spread[0]) | (p1[i] ^ spread[1]) | (p2[i] ^ spread[2]) | (p3[i] ^ spread[3]));
    if (transparent != 0)
        for (uint32_t i = 0; i < s; ++i) {
            p0[i] &= dst[i];
            p1[i] &= dst[i];
            p2[i] &= dst[i];
            p3[i] &= dst[i];
        }
    return int16_t(pattern_count - 1);
}

int16_t pattern_free(uint16_t number) {
    if (number >= pattern_count || pattern_size[number] == 0) return ERR_BAD_PATTERN;
    ++pattern_bank_version;
    mem_free(pattern_segment[number]);
    pattern_size[number] = 0;
    pattern_segment[number] = 0;
    if (number == pattern_count - 1) {
        --pattern_count;
        while (pattern_count != 0 && pattern_segment[pattern_count - 1] == 0) --pattern_count;
    }
    return 0;
}

void pattern_free_range(int16_t first, int16_t last) {
    if (!(last < int16_t(pattern_count))) last = int16_t(pattern_count - 1);
    // Numbers at or above pattern_count hold nothing and the count only falls
    // while patterns are freed, so the walk stops there: a last of FFFFh (an
    // empty bank) or a negative one ends at once, freeing what it always did.
    for (uint32_t n = uint16_t(first); n <= uint16_t(last) && n < pattern_count; ++n) pattern_free(uint16_t(n));
}
