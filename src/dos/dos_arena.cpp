/*
 * Keeps an address-ordered list of blocks that covers the arena without gaps: each block's header
 * paragraph plus its size leads to the next header. Allocation cuts the first free block that
 * fits, and release and resize look a block up by segment before they change it. Free neighbours
 * are joined at once, so a single step to the next entry shows all the room a block can grow into.
 */
#include "dos_arena.h"

#include <algorithm>

#include "dos_error.h"

namespace pc98 {

DosArena::DosArena(uint16_t first, uint32_t paragraphs, uint16_t limit) : first_(first) {
    // Needs `limit` above `first`, since one paragraph goes to the first header: first 0x1000 and
    // limit 0x2000 leave 0xFFF.
    const uint32_t room = uint32_t(limit - first - 1);
    const uint16_t size = uint16_t(std::min(paragraphs, room));
    end_ = uint16_t(first + 1 + size);
    blocks_.assign(1, Block{first, size, false});
}

uint16_t DosArena::largest_free_block() const {
    uint16_t best = 0;
    for (const Block& b : blocks_)
        if (!b.used) best = std::max(best, b.size);
    return best;
}

int DosArena::find_block(uint16_t segment) const {
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].used && uint16_t(blocks_[i].header + 1) == segment) return int(i);
    return -1;
}

void DosArena::merge_free(size_t i) {
    // Join block i with free neighbours above and below.
    while (i + 1 < blocks_.size() && !blocks_[i].used && !blocks_[i + 1].used) {
        // The swallowed header becomes data too: sizes 4 and 5 join to 10. Joining upwards first
        // keeps index i valid for the step below.
        blocks_[i].size = uint16_t(blocks_[i].size + 1 + blocks_[i + 1].size);
        blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (i > 0 && !blocks_[i].used && !blocks_[i - 1].used) {
        blocks_[i - 1].size = uint16_t(blocks_[i - 1].size + 1 + blocks_[i].size);
        blocks_.erase(blocks_.begin() + long(i));
    }
}

void DosArena::split(size_t i, uint16_t paragraphs) {
    Block& b = blocks_[i];
    if (b.size <= paragraphs) return;
    // Taken before the insert, which can move the vector and leave `b` dangling. Cutting 10 to 9
    // leaves a free block of size 0, a bare header.
    const Block rest{uint16_t(b.header + 1 + paragraphs), uint16_t(b.size - paragraphs - 1), false};
    b.size = paragraphs;
    blocks_.insert(blocks_.begin() + long(i) + 1, rest);
}

uint16_t DosArena::allocate(uint16_t paragraphs) {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].used || blocks_[i].size < paragraphs) continue;
        split(i, paragraphs);
        blocks_[i].used = true;
        return uint16_t(blocks_[i].header + 1);
    }
    return 0;
}

bool DosArena::release(uint16_t segment) {
    const int i = find_block(segment);
    if (i < 0) return false;
    blocks_[size_t(i)].used = false;
    merge_free(size_t(i));
    return true;
}

uint16_t DosArena::resize(uint16_t segment, uint16_t paragraphs, uint16_t& most) {
    const int found = find_block(segment);
    if (found < 0) return DosError::kInvalidBlock;
    const size_t i = size_t(found);
    const bool next_free = i + 1 < blocks_.size() && !blocks_[i + 1].used;
    const uint32_t room = blocks_[i].size + (next_free ? 1u + blocks_[i + 1].size : 0u);
    // Refused before anything changes, so the block keeps its old size.
    if (paragraphs > room) {
        most = uint16_t(room);
        return DosError::kInsufficientMemory;
    }
    if (next_free) {
        blocks_[i].size = uint16_t(room);
        blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (blocks_[i].size > paragraphs) {
        split(i, paragraphs);
        merge_free(i + 1);
    }
    return 0;
}

}  // namespace pc98
