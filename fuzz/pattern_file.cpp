// pattern_file_load over arbitrary file contents, read through DOS.
#include <cstring>

#include "files/dos_calls.h"
#include "files/heap.h"
#include "fuzz_support.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "machine/bus.h"

namespace {
constexpr const char* PATTERN_NAME = "fuzz.bft";
constexpr uint16_t FREED_MAX = 32;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    fuzz_put(PATTERN_NAME, data, size);

    std::memset(pattern_size, 0, sizeof pattern_size);
    std::memset(pattern_segment, 0, sizeof pattern_segment);
    pattern_count = 0;
    // A fresh heap each run, the last one given back to DOS first.
    if (heap_start) sys_free(heap_start);
    mem_heap_init(0, 0);
    if (!mem_heap_from_dos()) __builtin_trap();
    const int16_t r = pattern_file_load(PATTERN_NAME);
    if (r > 0 && pattern_count != uint16_t(r)) __builtin_trap();
    // Freeing walks the heap's chain up to the block, so a big bank gives
    // back only its last numbers here (the next input starts a fresh heap).
    const uint16_t count = pattern_count;
    const uint16_t keep = count > FREED_MAX ? uint16_t(count - FREED_MAX) : 0;
    pattern_free_range(int16_t(keep), int16_t(PATTERN_LIMIT));
    if (pattern_count != keep) __builtin_trap();
    if (keep == 0 && heap_lowest != heap_top) __builtin_trap();
    fuzz_heap_free_paragraphs();
    return 0;
}
