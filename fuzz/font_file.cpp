// Both font loaders over arbitrary file contents: they must refuse what is
// not a usable one-bit font and never touch memory outside their buffers.
#include <cstdint>

#include "files/heap.h"
#include "fuzz_support.h"
#include "text/user_font.h"

namespace {
constexpr const char* FONT_NAME = "fuzz.fnt";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    if (heap_start == 0) mem_heap_from_dos();
    fuzz_put(FONT_NAME, data, size);

    const uint16_t bottom = heap_bottom;
    cg_load_font(FONT_NAME);
    font_bank_load(FONT_NAME);
    // Work areas are always given back.
    if (heap_bottom != bottom) __builtin_trap();
    return 0;
}
