#pragma once
// The program's memory heap, counted in 16-byte paragraphs and taken whole
// from the DOS arena at start. Headed blocks are carved from the top
// downwards; a headerless work area grows from the bottom and is given back
// last-in first-out. A block is named by the segment of its first data
// paragraph; its one-paragraph header lies just below it.
//
//   heap_start .. heap_bottom    work area (temp_alloc / temp_free)
//   heap_bottom .. heap_lowest   unallocated middle
//   heap_lowest .. heap_top      chain of blocks, used and free, in address order
#include <cstdint>

// Header of every block, in the first 4 bytes of its header paragraph.
struct MemBlockHeader {
    uint16_t in_use;  // 1 allocated, 0 free
    uint16_t next;    // header paragraph of the next block; heap_top for the highest
};
static_assert(sizeof(MemBlockHeader) == 4);

// The single heap (MemHeap).
extern uint16_t heap_start;   // first paragraph of the heap; 0 = no heap yet
extern uint16_t heap_bottom;  // lowest paragraph blocks may use; raised by temp_alloc
extern uint16_t heap_lowest;  // header paragraph of the lowest block; heap_top when none
extern uint16_t heap_top;     // paragraph just above the heap
extern uint16_t first_free;   // header paragraph of the lowest free block; 0 when none

// Makes [start, start + size) the heap, empty. (0, 0) empties it; the next
// allocation then takes a new heap from DOS.
void mem_heap_init(uint16_t start, uint16_t size);
// Takes the largest free DOS memory block (function 48h) as the heap.
// Gives its segment, or 0 when DOS has nothing to give.
uint16_t mem_heap_from_dos();

// Allocates a block of `count` bytes (rounded up to paragraphs). Gives the
// block's segment, or 0 when there is no room (or count is 0).
uint16_t mem_alloc(uint16_t count);
// Allocates a block of `paras` paragraphs. Gives its segment or 0.
uint16_t mem_alloc_para(uint16_t paras);
// Gives a block back. A segment that is not an allocated block is ignored.
void mem_free(uint16_t segment);

// Where a walk up the chain from heap_lowest stops for the header paragraph
// `h`: the first header at or above it (or heap_top), and the one passed
// last before it (0 for none). chain_walk_to reads the headers straight from
// RAM where the whole heap lies below the plane windows; the bytewise walk
// reads them through the bus, and is the reference the other equals.
struct ChainStop {
    uint16_t at;
    uint16_t below;
};
ChainStop chain_walk_to(uint16_t h);
ChainStop chain_walk_to_bytewise(uint16_t h);

// Takes a headerless work area of `count` bytes (rounded up to paragraphs)
// from the bottom of the heap. Gives its segment (0..FFFFh), or
// ERR_NO_MEMORY (-8) when it would reach heap_lowest.
int32_t temp_alloc(uint32_t count);
// Gives back the work area at `segment` and every one taken after it.
// A segment outside the work area is ignored.
void temp_free(uint16_t segment);
