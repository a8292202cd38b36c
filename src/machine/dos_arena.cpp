// The DOS memory arena: blocks of paragraphs, each behind a one-paragraph
// header, allocated first fit from the lowest address (functions 48h, 49h,
// 4Ah). Neighbouring free blocks are joined as soon as they arise.
#include <algorithm>

#include "dos.h"
#include "machine.h"

namespace pc98 {

namespace {
void fail(Regs& r, uint16_t code) {
    r.carry = true;
    r.ax = code;
}
}  // namespace

void Dos::reset_arena() {
    // The program's own block (PSP) is 16 paragraphs; the arena's first
    // header follows it.
    arena_first_ = uint16_t(psp_ + 16);
    const uint32_t wanted = uint32_t(machine_.config().memory_kb) * 64;  // paragraphs
    const uint32_t room = uint32_t(kArenaLimit - arena_first_ - 1);
    const uint16_t size = uint16_t(std::min(wanted, room));
    arena_end_ = uint16_t(arena_first_ + 1 + size);
    blocks_.assign(1, Block{arena_first_, size, false});
}

uint16_t Dos::largest_free_block() const {
    uint16_t best = 0;
    for (const Block& b : blocks_)
        if (!b.used) best = std::max(best, b.size);
    return best;
}

int Dos::find_block(uint16_t seg) const {
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].used && uint16_t(blocks_[i].header + 1) == seg) return int(i);
    return -1;
}

void Dos::merge_free(size_t i) {
    // Join block i with free neighbours above and below.
    while (i + 1 < blocks_.size() && !blocks_[i].used && !blocks_[i + 1].used) {
        blocks_[i].size = uint16_t(blocks_[i].size + 1 + blocks_[i + 1].size);
        blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (i > 0 && !blocks_[i].used && !blocks_[i - 1].used) {
        blocks_[i - 1].size = uint16_t(blocks_[i - 1].size + 1 + blocks_[i].size);
        blocks_.erase(blocks_.begin() + long(i));
    }
}

void Dos::mem_allocate(Regs& r) {
    const uint16_t want = r.bx;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        if (b.used || b.size < want) continue;
        if (b.size > want) {
            // The rest becomes a free block with a header of its own.
            const Block rest{uint16_t(b.header + 1 + want), uint16_t(b.size - want - 1), false};
            b.size = want;
            blocks_.insert(blocks_.begin() + long(i) + 1, rest);
        }
        blocks_[i].used = true;
        r.ax = uint16_t(blocks_[i].header + 1);
        return;
    }
    r.bx = largest_free_block();
    fail(r, kInsufficientMemory);
}

void Dos::mem_release(Regs& r) {
    const int i = find_block(r.es);
    if (i < 0) return fail(r, kInvalidBlock);
    blocks_[size_t(i)].used = false;
    merge_free(size_t(i));
}

void Dos::mem_resize(Regs& r) {
    const int found = find_block(r.es);
    if (found < 0) return fail(r, kInvalidBlock);
    const size_t i = size_t(found);
    const uint16_t want = r.bx;
    const bool next_free = i + 1 < blocks_.size() && !blocks_[i + 1].used;
    const uint32_t room = blocks_[i].size + (next_free ? 1u + blocks_[i + 1].size : 0u);
    if (want > room) {
        r.bx = uint16_t(room);
        return fail(r, kInsufficientMemory);
    }
    if (next_free) {
        blocks_[i].size = uint16_t(room);
        blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (blocks_[i].size > want) {
        const Block rest{uint16_t(blocks_[i].header + 1 + want), uint16_t(blocks_[i].size - want - 1), false};
        blocks_[i].size = want;
        blocks_.insert(blocks_.begin() + long(i) + 1, rest);
        merge_free(i + 1);
    }
}

}  // namespace pc98
