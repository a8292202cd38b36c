// Arbitrary run-length data as the data of one pack member: the decoded
// stream read whole, in pieces and after a rewind must agree, with the
// position exact after every piece.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/data_pack.h"
#include "files/memory_blocks.h"
#include "files/pack_member.h"
#include "machine/bus.h"
#include "machine/machine.h"

namespace {

struct Setup {
    pc98::Machine machine;
    std::string path = "/tmp/zoltrax_fuzz_rle_" + std::to_string(getpid()) + ".pak";
    uint16_t out = 0;
    Setup() {
        mem_heap_from_dos();
        out = mem_alloc(0xFFF0);
    }
    ~Setup() { std::remove(path.c_str()); }
};

// Reads the rest of the member in pieces of `piece`, checking the position
// against the bytes delivered after every piece.
std::vector<uint8_t> read_rest(PackMember* m, const Setup& s, uint16_t piece) {
    const uint32_t start = m->position;
    std::vector<uint8_t> all;
    for (;;) {
        const uint16_t n = member_read(m, piece, FarPtr{s.out, 0});
        if (n > piece) __builtin_trap();
        const uint8_t* p = far_ram(s.out, 0);
        all.insert(all.end(), p, p + n);
        if (m->position != start + all.size()) __builtin_trap();
        if (n < piece) return all;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup s;
    if (size < 1) return 0;
    // The first byte picks the flags; the rest is the coded data.
    const uint8_t flags = data[0] & PACK_SCRAMBLED;
    PackEntryHeader h{};
    h.method = PACK_RLE;
    h.method_check = uint8_t(~PACK_RLE);
    h.flags = flags;
    std::memcpy(h.name, "r.bin", 5);
    h.packed_size = uint32_t(size - 1);
    h.size = 0;
    uint8_t header[32];
    pack_header_encode(h, header);
    FILE* f = std::fopen(s.path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(header, 1, 32, f);
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    const uint16_t lowest = heap_lowest;
    PackMember* m = pack_open_member("R.BIN", s.path.c_str());
    if (m == nullptr) __builtin_trap();
    const std::vector<uint8_t> whole = read_rest(m, s, 0xFFF0);
    // Every coded byte gives at most 256 decoded ones.
    if (whole.size() > (size - 1) * 256) __builtin_trap();
    for (uint16_t piece : {uint16_t(1), uint16_t(7), uint16_t(512)}) {
        member_rewind(m);
        if (read_rest(m, s, piece) != whole) __builtin_trap();
    }
    member_rewind(m);
    const uint32_t half = uint32_t(whole.size() / 2);
    if (member_skip(m, half) != half) __builtin_trap();
    const std::vector<uint8_t> rest = read_rest(m, s, 0x1000);
    if (rest.size() != whole.size() - half || !std::equal(rest.begin(), rest.end(), whole.begin() + half))
        __builtin_trap();
    member_close(m);
    if (heap_lowest != lowest) __builtin_trap();
    return 0;
}
