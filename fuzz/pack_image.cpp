// An arbitrary pack image behind the redirected DOS calls: member opens by
// the names it carries and by fixed ones, reads in pieces, seeks, and the
// heap left as it was found.
#include <cstring>

#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/pack_member.h"
#include "fuzz_support.h"
#include "machine/bus.h"
#include "machine/machine.h"

namespace {

// Longer than any member name, so that no name taken from the input opens
// the image itself, and short enough for a string to hold without a heap
// block: the DOS copies the path at every open.
constexpr char PACK_PATH[] = "fuzz_image.pak";
constexpr char EXE_PATH[] = "fuzz_image.exe";
static_assert(sizeof PACK_PATH - 1 > PACK_NAME_SIZE && sizeof EXE_PATH - 1 > PACK_NAME_SIZE);

// Images of odd length are read as MS-DOS programs (their pack behind the
// MZ image), the others as packs of their own or ELF programs.
struct Setup {
    const char* pack_path = PACK_PATH;
    const char* exe_path = EXE_PATH;
    uint16_t scratch = 0;
    Setup() {
        fuzz_machine();
        mem_heap_from_dos();
        scratch = mem_alloc(0x8000);
    }
};

Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t ds = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = ds;
    int86(0x21, r);
    return r;
}

void exercise(Setup& s, const char* name) {
    far_write(s.scratch, 0x7F00, name, std::strlen(name) + 1);
    const Regs o = call(0x3D00, 0, 0, 0x7F00, s.scratch);
    if (o.carry) return;
    const uint16_t h = o.ax;
    if (pack_state.open_member == nullptr || int16_t(h) != pack_state.member_handle) __builtin_trap();
    uint32_t got = 0;
    // Reads that start, cross and end runs; the long streams are pack_rle's.
    for (uint16_t piece : {uint16_t(1), uint16_t(7), uint16_t(512), uint16_t(0x1000)}) {
        const Regs r = call(0x3F00, h, piece, 0, s.scratch);
        if (r.carry || r.ax > piece) __builtin_trap();
        got += r.ax;
        if (pack_state.open_member->position != got) __builtin_trap();
    }
    // To the end where that lies within what the game reads of any member,
    // else that far on.
    const PackMember* m = pack_state.open_member;
    const bool short_rest = m->size <= FUZZ_MEMBER_LIMIT && m->position <= m->size;
    const uint32_t ahead = FUZZ_MEMBER_LIMIT - got;
    const Regs end = short_rest ? call(0x4202, h) : call(0x4201, h, uint16_t(ahead >> 16), uint16_t(ahead));
    const uint32_t at_end = (uint32_t(end.dx) << 16) | end.ax;
    if (end.carry || at_end < got || (short_rest && at_end > m->size)) __builtin_trap();
    const Regs back = call(0x4200, h, 0, 3);
    if (back.carry) __builtin_trap();
    call(0x3F00, h, 64, 0, s.scratch);
    if (call(0x3E00, h).carry || pack_state.open_member != nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup s;
    // Installed once; a second install only replaces the path.
    const char* path = size % 2 ? s.exe_path : s.pack_path;
    pack_install(path);
    fuzz_put(path, data, size);
    const uint16_t lowest = heap_lowest;

    // The names of the first few headers as stored, and names no member should match.
    for (size_t at = 0, k = 0; at + 32 <= size && k < 4; ++k) {
        char name[14] = {};
        std::memcpy(name, data + at + 3, 13);
        for (char& c : name)
            if (c != 0 && (data[at + 2] & PACK_NAME_INVERTED)) c = char(~uint8_t(c));
        exercise(s, name);
        uint32_t packed = 0;
        std::memcpy(&packed, data + at + 16, 4);
        at += 32 + size_t(packed);
    }
    exercise(s, "zoltmap.000");
    exercise(s, "");
    if (heap_lowest != lowest) __builtin_trap();
    return 0;
}
