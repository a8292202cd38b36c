// pattern_file_load over arbitrary file contents, read through DOS from a
// host file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "files/dos_calls.h"
#include "files/memory_blocks.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "machine/bus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/zoltrax_fuzz_pattern_" + std::to_string(getpid()) + ".bft";
    static std::unique_ptr<pc98::Machine> machine;
    if (!machine) machine = std::make_unique<pc98::Machine>();

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::memset(pattern_size, 0, sizeof pattern_size);
    std::memset(pattern_segment, 0, sizeof pattern_segment);
    pattern_count = 0;
    // A fresh heap each run, the last one given back to DOS first.
    if (heap_start) sys_free(heap_start);
    mem_heap_init(0, 0);
    if (!mem_heap_from_dos()) __builtin_trap();
    const int16_t r = pattern_file_load(path.c_str());
    if (r > 0 && pattern_count != uint16_t(r)) __builtin_trap();
    pattern_free_range(0, int16_t(PATTERN_LIMIT));
    if (pattern_count != 0) __builtin_trap();
    return 0;
}
