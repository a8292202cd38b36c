#include "files/heap.h"

#include "files/result_codes.h"
#include "machine/bus.h"
#include "machine/memory.h"

uint16_t heap_start = 0;
uint16_t heap_bottom = 0;
uint16_t heap_lowest = 0;
uint16_t heap_top = 0;
uint16_t first_free = 0;

namespace {

// Header fields live at offsets 0 and 2 of the header paragraph.
uint16_t block_in_use(uint16_t h) { return peekw(h, 0); }
uint16_t block_next(uint16_t h) { return peekw(h, 2); }
void set_block(uint16_t h, uint16_t in_use, uint16_t next) {
    pokew(h, 0, in_use);
    pokew(h, 2, next);
}

// Paragraphs for a byte count, without 16-bit overflow: 65535 bytes give 4096.
uint32_t paragraphs(uint32_t bytes) { return bytes / 16 + (bytes % 16 != 0 ? 1 : 0); }

// Next fields read straight from RAM, for a heap that lies wholly below the
// plane windows (where the DOS arena puts it), so no read can be a window's.
struct RamHeaders {
    const uint8_t* ram = far_ram(0, 0);
    uint16_t next(uint16_t h) const {
        const uint8_t* p = ram + uint32_t(h) * 16 + 2;
        return uint16_t(p[0] | (p[1] << 8));
    }
};
// Next fields as the bus reads them, wherever the heap lies.
struct BusHeaders {
    uint16_t next(uint16_t h) const { return block_next(h); }
};

bool heap_below_windows() { return uint32_t(heap_top) * 16 <= pc98::Memory::kWindowStart[0]; }

// `walk(headers)` with the fastest reader of next fields the heap allows.
template <typename Walk>
auto with_headers(Walk walk) {
    return heap_below_windows() ? walk(RamHeaders{}) : walk(BusHeaders{});
}

// The lowest free block at or above `from`, or 0.
uint16_t lowest_free_from(uint16_t from) {
    for (uint16_t h = from; h < heap_top; h = block_next(h))
        if (block_in_use(h) == 0) return h;
    return 0;
}

template <typename Headers>
ChainStop chain_walk(const Headers& headers, uint16_t h) {
    ChainStop stop{heap_lowest, 0};
    while (stop.at < heap_top && stop.at < h) {
        stop.below = stop.at;
        stop.at = headers.next(stop.at);
    }
    return stop;
}

bool ensure_heap() { return heap_start != 0 || mem_heap_from_dos() != 0; }

}  // namespace

void mem_heap_init(uint16_t start, uint16_t size) {
    heap_start = heap_bottom = start;
    heap_top = heap_lowest = uint16_t(start + size);
    first_free = 0;
}

uint16_t mem_heap_from_dos() {
    // Asking for 65535 paragraphs fails and reports the largest block in BX.
    Regs r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    int86(0x21, r);
    uint16_t segment = r.ax;
    uint16_t size = 0xFFFF;
    if (r.carry) {
        size = r.bx;
        if (size == 0) return 0;
        r = Regs{};
        r.ax = 0x4800;
        r.bx = size;
        int86(0x21, r);
        if (r.carry) return 0;
        segment = r.ax;
    }
    // Paragraph numbers are 16-bit: a block reaching past FFFFh is cut there.
    if (uint32_t(segment) + size > 0xFFFFu) size = uint16_t(0xFFFFu - segment);
    mem_heap_init(segment, size);
    return segment;
}

uint16_t mem_alloc(uint16_t count) {
    const uint32_t paras = paragraphs(count);
    return mem_alloc_para(uint16_t(paras));
}

uint16_t mem_alloc_para(uint16_t paras) {
    if (!ensure_heap()) return 0;
    if (paras == 0) return 0;
    const uint32_t need = uint32_t(paras) + 1;  // data and its header

    // First fit, from the lowest free block upwards.
    if (first_free != 0) {
        for (uint16_t h = first_free; h < heap_top; h = block_next(h)) {
            if (block_in_use(h) != 0) continue;
            const uint16_t next = block_next(h);
            const uint32_t size = uint32_t(next - h);
            if (size < need) continue;
            const uint32_t rest = size - need;
            if (rest <= 1) {
                // A one-paragraph rest could hold only a header: give the block whole.
                set_block(h, 1, next);
                if (first_free == h) first_free = lowest_free_from(next);
            } else {
                const uint16_t split = uint16_t(h + need);
                set_block(split, 0, next);
                set_block(h, 1, split);
                if (first_free == h) first_free = split;
            }
            return uint16_t(h + 1);
        }
    }

    // Carve a new block just below the lowest one.
    const int32_t header = int32_t(heap_lowest) - int32_t(need);
    if (header < int32_t(heap_bottom)) return 0;
    const uint16_t h = uint16_t(header);
    set_block(h, 1, heap_lowest);
    heap_lowest = h;
    return uint16_t(h + 1);
}

void mem_free(uint16_t segment) {
    if (heap_start == 0 || segment == 0) return;
    const uint16_t h = uint16_t(segment - 1);
    if (h < heap_lowest || h >= heap_top) return;

    // Only a header on the chain names a block: walk to it, keeping the one below.
    const ChainStop stop = chain_walk_to(h);
    const uint16_t below = stop.below;
    if (stop.at != h || block_in_use(h) != 1) return;

    if (h == heap_lowest) {
        // The space goes back to the unallocated middle, with a free block above it.
        heap_lowest = block_next(h);
        if (heap_lowest != heap_top && block_in_use(heap_lowest) == 0) heap_lowest = block_next(heap_lowest);
        first_free = lowest_free_from(heap_lowest);
        return;
    }

    set_block(h, 0, block_next(h));
    if (first_free == 0 || h < first_free) first_free = h;
    const uint16_t above = block_next(h);
    if (above != heap_top && block_in_use(above) == 0) set_block(h, 0, block_next(above));
    if (below != 0 && block_in_use(below) == 0) {
        set_block(below, 0, block_next(h));
        if (first_free == h) first_free = below;
    }
}

ChainStop chain_walk_to(uint16_t h) {
    return with_headers([h](const auto& headers) { return chain_walk(headers, h); });
}

ChainStop chain_walk_to_bytewise(uint16_t h) { return chain_walk(BusHeaders{}, h); }

int32_t temp_alloc(uint32_t count) {
    if (!ensure_heap()) return ERR_NO_MEMORY;
    const uint32_t paras = paragraphs(count);
    const uint32_t end = uint32_t(heap_bottom) + paras;
    if (end > 0xFFFFu || end > heap_lowest) return ERR_NO_MEMORY;
    const uint16_t area = heap_bottom;
    heap_bottom = uint16_t(end);
    return area;
}

void temp_free(uint16_t segment) {
    if (segment < heap_start || segment > heap_bottom) return;
    heap_bottom = segment;
}
