// The trace's page checksum: in one pass over the page, and line by line
// after frames of 1, 92 (as a race frame changes on average; the writes
// alone beside it), 200 and 400 changed lines, beside a memcpy of the page
// as the reference; and the scan for the changed lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/monitor/page_crc.h"
#include "machine/cpu_features.h"
#include "machine/graphics_vram.h"

namespace {

using pc98::GraphicsVram;

constexpr int kChangedLines = 92;

void BM_PageMemcpy(benchmark::State& state) {
    GraphicsVram vram;
    std::vector<uint8_t> copy(size_t(GraphicsVram::kPlanes) * GraphicsVram::kPlaneBytes);
    for (auto _ : state) {
        for (int p = 0; p < GraphicsVram::kPlanes; ++p)
            std::memcpy(copy.data() + size_t(p) * GraphicsVram::kPlaneBytes, vram.plane(0, p),
                        GraphicsVram::kPlaneBytes);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PageMemcpy)->Unit(benchmark::kMicrosecond);

void BM_PageCrcOnePass(benchmark::State& state) {
    GraphicsVram vram;
    for (auto _ : state) benchmark::DoNotOptimize(page_crc(vram, 0));
}
BENCHMARK(BM_PageCrcOnePass)->Unit(benchmark::kMicrosecond);

// A frame's changed lines: one byte written in each, the same lines each time.
struct ChangedLines {
    GraphicsVram vram;
    std::vector<uint32_t> offsets;
    explicit ChangedLines(int lines = kChangedLines) {
        std::mt19937 rng(5);
        for (int i = 0; i < lines; ++i) offsets.push_back(uint32_t(rng() % 400) * GraphicsVram::kLineBytes);
    }
    void draw(uint8_t value) {
        for (uint32_t at : offsets) vram.write(0, at, value);
    }
};

// The reference for the next: the writes alone.
void BM_PageWritesOnly(benchmark::State& state) {
    ChangedLines c;
    uint8_t value = 0;
    for (auto _ : state) {
        c.draw(++value);
        benchmark::DoNotOptimize(c.vram.plane(0, 0));
    }
}
BENCHMARK(BM_PageWritesOnly)->Unit(benchmark::kMicrosecond);

void BM_PageCrcChangedLines(benchmark::State& state) {
    ChangedLines c(int(state.range(0)));
    LinewisePageCrc lines;
    benchmark::DoNotOptimize(lines.crc(c.vram, 0));
    uint8_t value = 0;
    for (auto _ : state) {
        c.draw(++value);
        benchmark::DoNotOptimize(lines.crc(c.vram, 0));
    }
}
BENCHMARK(BM_PageCrcChangedLines)->Arg(1)->Arg(kChangedLines)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The scan for changed lines over a page's versions, 92 of them changed:
// the portable form, and the wide one beside it.
template <bool kWide>
void BM_ChangedLineBits(benchmark::State& state) {
    if (kWide && !pc98::cpu_has_avx512f) return state.SkipWithError("no AVX-512 on this processor");
    ChangedLines c;
    std::vector<uint32_t> seen(c.vram.line_versions(0), c.vram.line_versions(0) + GraphicsVram::kVersionLines);
    c.draw(1);
    uint64_t bits[(GraphicsVram::kVersionLines + 63) / 64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(seen.data());
        benchmark::DoNotOptimize((kWide ? changed_line_bits_wide : changed_line_bits)(
            c.vram.line_versions(0), seen.data(), GraphicsVram::kVersionLines, bits));
        benchmark::DoNotOptimize(bits);
    }
}
BENCHMARK(BM_ChangedLineBits<false>)->Name("BM_ChangedLineBits")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ChangedLineBits<true>)->Name("BM_ChangedLineBitsWide")->Unit(benchmark::kNanosecond);

}  // namespace
