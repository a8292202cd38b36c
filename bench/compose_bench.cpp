// A full frame: 16-colour graphics on every line and a full text screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/compose.h"
#include "machine/graphic_gdc.h"
#include "machine/machine.h"

static void BM_ComposeFullScreen(benchmark::State& state) {
    pc98::Machine m;
    m.gdc().set_display_enabled(true);
    m.out(0x6A, 0x01);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 32000; ++i) m.vram().plane(0, p)[i] = uint8_t(i * (p + 3) + p);
    for (int i = 0; i < 2000; ++i) {
        m.memory().write16(0xA000, uint16_t(i * 2), uint16_t(i % 7 == 0 ? 0x2110 | (i & 1) << 7 : 0x21 + i % 90));
        m.memory().write8(0xA200, uint16_t(i * 2), uint8_t(0x21 | (i % 8) << 5 | (i % 3) << 2));
    }
    // Scrolled by 123 lines: both display areas in use.
    const unsigned l = 123;
    m.out(0xA2, 0x70);
    for (unsigned w : {l * 40, (400 - l) << 4, 0u, l << 4}) {
        m.out(0xA0, uint8_t(w));
        m.out(0xA0, uint8_t(w >> 8));
    }
    std::vector<uint32_t> frame(kComposeWidth * kComposeHeight);
    for (auto _ : state) {
        compose_screen(m, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFullScreen)->Unit(benchmark::kMicrosecond);
