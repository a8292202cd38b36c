/*
 * Times two text calls, a 16-character user-font string and one long text line, each on a machine
 * built before the timed loop so its setup is not counted.
 */
#include <benchmark/benchmark.h>

#include "dos/dos_machine.h"
#include "machine/character_generator.h"
#include "machine/machine.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

void BM_GtextPutUser16(benchmark::State& state) {
    pc98::DosMachine machine;
    for (int c = 0; c < 256; ++c) {
        // The second 128 codes go under the next lead value: c = 200 gives 0x77, 0x48.
        uint8_t* g = machine.cg().user_glyph(0x76 + (c >> 7), c & 0x7F);
        for (int i = 0; i < 32; ++i) g[i] = uint8_t(c + i * 13);
    }
    const char* text = "ROUND 01 RECORDS";  // 16 characters
    for (auto _ : state) {
        gtext_put_user(3, 120, 16, text, 7);
        // Keeps the compiler from dropping stores that nothing here reads back.
        benchmark::ClobberMemory();
    }
    // Counts characters, so the reported rate is per character, not per call.
    state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}
BENCHMARK(BM_GtextPutUser16);

void BM_TextPutsLine(benchmark::State& state) {
    pc98::DosMachine machine;
    const char* line = "LAP 1  0'00\"00  BEST 0'00\"00  \x88\x9F\x88\x9F  POSITION 1/4  SPEED 000 km/h   ";
    for (auto _ : state) {
        text_puts(0, 24, line, 0xE1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextPutsLine);

}  // namespace
