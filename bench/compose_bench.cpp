// A full frame: 16-colour graphics on every line and a full text screen,
// each beside a memcpy of the 1 MB frame timed in the same run; the counter
// x_memcpy is the composition's time over the memcpy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "dos/dos_machine.h"
#include "host/display/compose.h"
#include "host/display/sharp_scale.h"
#include "machine/graphic_gdc.h"
#include "machine/machine.h"

namespace {

void fill_full_screen(pc98::Machine& m) {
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
}

// Median time of a memcpy of the frame, in nanoseconds.
double memcpy_frame_ns() {
    std::vector<uint32_t> from(kComposePixels, 0x123456), to(kComposePixels, 1);
    std::vector<double> ns;
    for (int i = 0; i < 201; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kComposePixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        ns.push_back(double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count()));
    }
    std::nth_element(ns.begin(), ns.begin() + 100, ns.end());
    return ns[100];
}

// Runs `body` per iteration and reports its time against the memcpy.
template <typename Body>
void timed_against_memcpy(benchmark::State& state, Body body) {
    const double reference = memcpy_frame_ns();
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        benchmark::ClobberMemory();
        total +=
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
        ++n;
    }
    state.counters["memcpy_us"] = reference / 1000;
    state.counters["x_memcpy"] = n ? total / double(n) / reference : 0;
}

}  // namespace

static void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint32_t> from(kComposePixels, 0x123456), to(kComposePixels, 1);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kComposePixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

// From nothing: the text layer rendered and every line composed.
static void BM_ComposeFullScreen(benchmark::State& state) {
    pc98::DosMachine m;
    fill_full_screen(m);
    ScreenComposer composer(ComposePath(state.range(0)));
    timed_against_memcpy(state, [&] {
        composer.invalidate();
        composer.update(m);
        benchmark::DoNotOptimize(composer.frame());
    });
}
BENCHMARK(BM_ComposeFullScreen)
    ->Arg(int(ComposePath::Scalar))
    ->Arg(int(ComposePath::Sse2))
    ->Arg(int(ComposePath::Avx2))
    ->Unit(benchmark::kMicrosecond);

// Every graphics line changed, the full text screen kept: the frame of a
// moving picture under still text.
static void BM_ComposeGraphicsChanged(benchmark::State& state) {
    pc98::DosMachine m;
    fill_full_screen(m);
    ScreenComposer composer(ComposePath(state.range(0)));
    composer.update(m);
    timed_against_memcpy(state, [&] {
        for (uint16_t line = 0; line < 400; ++line) m.memory().write8(0xA800, uint16_t(line * 80), uint8_t(line));
        composer.update(m);
        benchmark::DoNotOptimize(composer.frame());
    });
}
BENCHMARK(BM_ComposeGraphicsChanged)
    ->Arg(int(ComposePath::Scalar))
    ->Arg(int(ComposePath::Sse2))
    ->Arg(int(ComposePath::Avx2))
    ->Unit(benchmark::kMicrosecond);

// Nothing changed: what a still screen costs the window per retrace.
static void BM_ComposeStill(benchmark::State& state) {
    pc98::DosMachine m;
    fill_full_screen(m);
    ScreenComposer composer;
    composer.update(m);
    for (auto _ : state) benchmark::DoNotOptimize(composer.update(m));
}
BENCHMARK(BM_ComposeStill)->Unit(benchmark::kMicrosecond);

// The whole picture at a whole scale (range 0) into a window's picture
// wider than it, as the window scales the composed rows, by the streaming
// path (range 1: 1) or pixel by pixel (0); against the memcpy of the
// composed frame, a scale's output being scale² frames. Here the output
// stays in the caches from one iteration to the next, where the streaming
// stores lose; the window's picture is read by the display between frames,
// and there they win (a third less time in the scaling, perf of the window).
static void BM_SharpScaleWhole(benchmark::State& state) {
    pc98::DosMachine m;
    fill_full_screen(m);
    ScreenComposer composer;
    composer.update(m);
    const int scale = int(state.range(0));
    const SharpScaler scaler(kComposeWidth, kComposeHeight, kComposeWidth * scale, kComposeHeight * scale,
                             state.range(1) != 0);
    const size_t stride = size_t(kComposeWidth * scale + 64);
    std::vector<uint32_t> window(stride * size_t(kComposeHeight * scale));
    timed_against_memcpy(state, [&] {
        scaler.scale_rows_to(composer.frame(), window.data(), stride, 0, scaler.out_height());
        benchmark::DoNotOptimize(window.data());
    });
}
BENCHMARK(BM_SharpScaleWhole)->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);
