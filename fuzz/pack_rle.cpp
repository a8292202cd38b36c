// Arbitrary run-length data as the data of one pack member: the decoded
// stream (as far as the game reads any member) read whole, its start read
// again in pieces, and a piece after a skip into it must agree, with the
// position exact after every piece.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "files/data_pack.h"
#include "files/heap.h"
#include "files/pack_member.h"
#include "fuzz_support.h"
#include "machine/bus.h"
#include "machine/machine.h"

namespace {

struct Setup {
    const char* path = "zoltrax.pak";
    uint16_t out = 0;
    Setup() {
        fuzz_machine();
        mem_heap_from_dos();
        out = mem_alloc(0xFFF0);
    }
};

// Reads in small pieces and after a skip check this much of the stream: the
// piece sizes below come round almost twice.
constexpr uint32_t PIECES_SPAN = 0x2000;

// Reads the member on from where it stands into `all`, up to `limit`
// bytes, in pieces of the sizes in `pieces` taken in turn, checking the
// position against the bytes delivered after every piece. The vectors are
// kept from input to input, so their storage is reused.
void read_rest(std::vector<uint8_t>& all, PackMember* m, const Setup& s, std::initializer_list<uint16_t> pieces,
               uint32_t limit) {
    const uint32_t start = m->position;
    all.clear();
    for (;;) {
        for (const uint16_t piece : pieces) {
            const uint16_t want = uint16_t(std::min<uint32_t>(piece, limit - uint32_t(all.size())));
            if (want == 0) return;
            const uint16_t n = member_read(m, want, FarPtr{s.out, 0});
            if (n > want) __builtin_trap();
            const uint8_t* p = far_ram(s.out, 0);
            all.insert(all.end(), p, p + n);
            if (m->position != start + all.size()) __builtin_trap();
            if (n < want) return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup s;
    if (size < 1) return 0;
    // The first byte picks the flags (bit 0), where the skip lands (bits 1..2,
    // k: at the stream's length halved k + 1 times), and how far the stream
    // is read (bits 5..7, n: the largest member's length halved 7 - n times,
    // as the game reads members of many lengths); the rest is the coded data.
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
    static std::vector<uint8_t> file;
    file.assign(header, header + 32);
    file.insert(file.end(), data + 1, data + size);
    fuzz_put(s.path, file.data(), file.size());

    const uint16_t lowest = heap_lowest;
    PackMember* m = pack_open_member("R.BIN", s.path);
    if (m == nullptr) __builtin_trap();
    const uint32_t limit = FUZZ_MEMBER_LIMIT >> (7 - (data[0] >> 5));
    static std::vector<uint8_t> whole, pieces, rest;
    read_rest(whole, m, s, {0xFFF0}, limit);
    // Every coded byte gives at most 256 decoded ones.
    if (whole.size() > (size - 1) * 256) __builtin_trap();
    // The start again in small pieces, then a skip into the stream and a piece from there.
    member_rewind(m);
    const uint32_t start = std::min<uint32_t>(uint32_t(whole.size()), PIECES_SPAN);
    read_rest(pieces, m, s, {1, 7, 512, 1, 3, 0x1000}, start);
    if (pieces.size() != start || !std::equal(pieces.begin(), pieces.end(), whole.begin())) __builtin_trap();
    member_rewind(m);
    const uint32_t skip = uint32_t(whole.size() >> (1 + ((data[0] >> 1) & 3)));
    if (member_skip(m, skip) != skip) __builtin_trap();
    const uint32_t after = std::min<uint32_t>(uint32_t(whole.size()) - skip, PIECES_SPAN);
    read_rest(rest, m, s, {0x1000}, after);
    if (rest.size() != after || !std::equal(rest.begin(), rest.end(), whole.begin() + skip)) __builtin_trap();
    member_close(m);
    if (heap_lowest != lowest) __builtin_trap();
    return 0;
}
