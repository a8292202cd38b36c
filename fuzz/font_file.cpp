// Both font loaders over arbitrary file contents: they must refuse what is
// not a usable one-bit font and never touch memory outside their buffers.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/memory_blocks.h"
#include "machine/machine.h"
#include "text/user_font.h"

namespace {

pc98::Machine& fuzz_machine() {
    static pc98::Machine machine;
    return machine;
}

const std::string& font_path() {
    static const std::string path = "/tmp/zoltrax_fuzz_font_" + std::to_string(getpid()) + ".fnt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    if (heap_start == 0) mem_heap_from_dos();
    FILE* fp = std::fopen(font_path().c_str(), "wb");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    const uint16_t bottom = heap_bottom;
    cg_load_font(font_path().c_str());
    font_bank_load(font_path().c_str());
    // Work areas are always given back.
    if (heap_bottom != bottom) __builtin_trap();
    return 0;
}
