#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc98 {

// The DOS memory arena (functions 48h, 49h, 4Ah): blocks of paragraphs,
// each behind a one-paragraph header, allocated first fit from the lowest
// address. Neighbouring free blocks are joined as soon as they arise. A
// block is named by its segment, the paragraph after its header.
class DosArena {
public:
    // The first header at `first`, then room for `paragraphs`, ending at
    // the latest at `limit`.
    DosArena(uint16_t first, uint32_t paragraphs, uint16_t limit);

    uint16_t start() const { return first_; }
    uint16_t end() const { return end_; }
    uint16_t largest_free_block() const;

    // The new block's segment, or 0 when no free block is that large.
    uint16_t allocate(uint16_t paragraphs);
    // False when `segment` names no allocated block.
    bool release(uint16_t segment);
    // 0, or the DOS error code; a block that cannot grow that far leaves
    // `most` at the size it could have.
    uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& most);

private:
    struct Block {
        uint16_t header;  // the arena header paragraph; data start at header + 1
        uint16_t size;    // data paragraphs
        bool used;
    };

    int find_block(uint16_t segment) const;
    void merge_free(size_t i);
    // Cuts block i down to `paragraphs`; the rest becomes a free block with a header of its own.
    void split(size_t i, uint16_t paragraphs);

    uint16_t first_;
    uint16_t end_;
    std::vector<Block> blocks_;
};

}  // namespace pc98
