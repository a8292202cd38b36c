// Reading a 50 KiB run-length member through the redirected DOS calls: open,
// two reads of 25600 bytes, close, as a loader does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/heap.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "pack_writer.h"
#include "shell/game_reset.h"

namespace {

// Two reads of half this size, 25600 bytes each, take the whole member, and each count fits the
// 16-bit CX.
constexpr uint32_t MEMBER_SIZE = 51200;

// Map-like data: runs of tiles broken by single ones.
std::vector<uint8_t> map_like() {
    std::vector<uint8_t> v;
    // The fixed seed makes the same data, and so the same packed size, on every run.
    uint32_t seed = 12345;
    while (v.size() < MEMBER_SIZE) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t tile = uint8_t(seed >> 24);
        // The tile takes the seed's top byte and the length the bits from 8 up, modulo 12, so runs
        // are 1 to 12 long.
        const size_t n = 1 + (seed >> 8) % 12;
        // The size test cuts the last run short, so the data ends at exactly 51200 bytes.
        for (size_t i = 0; i < n && v.size() < MEMBER_SIZE; ++i) v.push_back(tile);
    }
    return v;
}

}  // namespace

static void BM_PackMemberRleRead50K(benchmark::State& state) {
    // The process id keeps two runs at once from writing the same file.
    const std::string path = "/tmp/zoltrax_bench_" + std::to_string(getpid()) + ".pak";
    const auto data = map_like();
    const auto coded = packer::rle_encode(data);
    PackEntryHeader h{};
    h.method = PACK_RLE;
    // The check byte is the complement of the method byte, so the two must change together.
    h.method_check = uint8_t(~PACK_RLE);
    std::memcpy(h.name, "zoltmap.000", 11);
    h.packed_size = uint32_t(coded.size());
    h.size = MEMBER_SIZE;
    uint8_t header[32];
    pack_header_encode(h, header);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(header, 1, 32, f);
    std::fwrite(coded.data(), 1, coded.size(), f);
    std::fclose(f);

    pc98::DosMachine machine;
    game_reset();
    mem_heap_from_dos();
    const uint16_t dst = mem_alloc(uint16_t(MEMBER_SIZE / 2));
    // Twelve bytes are the 11 characters and the closing zero. Offset 0x7F00 lies past the 25600
    // bytes each read puts at offset 0, so the name survives for the next open.
    far_write(dst, 0x7F00, "ZOLTMAP.000", 12);
    pack_install(path.c_str());

    for (auto _ : state) {
        Regs r;
        r.ax = 0x3D00;
        r.ds = dst;
        r.dx = 0x7F00;
        int86(0x21, r);
        const uint16_t handle = r.ax;
        uint32_t total = 0;
        for (int piece = 0; piece < 2; ++piece) {
            // Clearing the registers leaves DX at 0, so the second piece lands on top of the
            // first.
            r = Regs{};
            r.ax = 0x3F00;
            r.bx = handle;
            r.cx = uint16_t(MEMBER_SIZE / 2);
            r.ds = dst;
            int86(0x21, r);
            total += r.ax;
        }
        r = Regs{};
        r.ax = 0x3E00;
        r.bx = handle;
        int86(0x21, r);
        // A failed call leaves an error code in AX instead of a byte count, so the sum misses
        // 51200 here.
        if (total != MEMBER_SIZE) state.SkipWithError("member came short");
        benchmark::DoNotOptimize(far_ram(dst, 0)[100]);
    }
    // The rate counts unpacked bytes, not those stored in the file.
    state.SetBytesProcessed(int64_t(state.iterations()) * MEMBER_SIZE);
    pack_remove();
    std::remove(path.c_str());
}
BENCHMARK(BM_PackMemberRleRead50K)->Unit(benchmark::kMicrosecond);
