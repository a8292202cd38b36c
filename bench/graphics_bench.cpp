// Drawing costs of the race's hot paths on the machine's plane windows.
#include <benchmark/benchmark.h>

#include <cstring>

#include "dos/dos_machine.h"
#include "files/heap.h"
#include "graphics/patterns.h"
#include "graphics/sprites.h"
#include "graphics/square_lookup.h"
#include "graphics/video.h"
#include "machine/bus.h"
#include "machine/masked_rows.h"
#include "shell/game_reset.h"

namespace {
// The machine is a member, so it exists before the constructor body resets the game, takes the
// heap from DOS and sets the graphics mode. Each benchmark builds its own outside the timed loop,
// which leaves only drawing in the measurement.
struct GraphicsBench {
    pc98::DosMachine machine;
    int tile = -1;
    int car = -1;

    GraphicsBench() {
        game_reset();
        mem_heap_from_dos();
        graphics_mode_640x400();
        tile = make(16, 16, 0);
        car = make(32, 32, 0);
    }
    // Builds a four-plane pattern in a temporary block, registers it and returns its number. A row
    // takes w / 8 bytes, so w must be a multiple of 8: 16 x 16 gives 2 bytes by 16 rows, 32 a
    // plane and 128 in all.
    static int make(int w, int h, uint8_t t) {
        const int b = w / 8, s = b * h;
        const int32_t area = temp_alloc(uint32_t(4 * s));
        uint8_t* planes = far_ram(uint16_t(area), 0);
        // 37 is odd, so the bytes run through all 256 values before repeating, mixing set and
        // clear bits in every plane.
        for (int i = 0; i < 4 * s; ++i) planes[i] = uint8_t(i * 37 + 11);
        // The size word holds bytes per row above and rows below: 0x0210 for the tile, 0x0420 for
        // the car.
        const int n = pattern_register(uint16_t(b << 8 | h), FarPtr{uint16_t(area), 0}, t);
        temp_free(uint16_t(area));
        return n;
    }
};

void BM_sprite_put_wrap_32x32(benchmark::State& state) {
    GraphicsBench g;
    for (auto _ : state) sprite_put_wrap(101, 390, g.car);
}
BENCHMARK(BM_sprite_put_wrap_32x32);

void BM_sprite_put_opaque8_16x16(benchmark::State& state) {
    GraphicsBench g;
    // x = 160 falls on byte 20 exactly, so no shift is needed.
    for (auto _ : state) sprite_put_opaque8(160, 100, g.tile);
}
BENCHMARK(BM_sprite_put_opaque8_16x16);

void BM_map_row_40_tiles(benchmark::State& state) {
    GraphicsBench g;
    for (auto _ : state)
        for (int col = 0; col < 40; ++col) sprite_put_opaque8(col * 16, 208, g.tile);
}
BENCHMARK(BM_map_row_40_tiles);

void BM_page_clear(benchmark::State& state) {
    GraphicsBench g;
    for (auto _ : state) page_clear();
}
BENCHMARK(BM_page_clear);

// One race frame's drawing: per car nine 16 x 16 cells of the background
// restored and the car drawn, and one new map row.
void BM_race_frame_four_cars(benchmark::State& state) {
    GraphicsBench g;
    const int car_x[4] = {101, 203, 330, 467};
    const int car_y[4] = {390, 120, 250, 30};
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c) {
            // Rounding down to the 16-pixel grid turns 101 into 96. The car's pixels 101 to 132
            // then lie within the three cells from 96 to 143.
            const int cx = car_x[c] & ~15, cy = car_y[c] & ~15;
            // The modulo keeps whole cells on the screen: for the car at 390 the rows 384, 400 and
            // 416 become 0, 16 and 32.
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) sprite_put_opaque8(cx + k * 16, (cy + r * 16) % 384, g.tile);
        }
        for (int col = 0; col < 40; ++col) sprite_put_opaque8(col * 16, 208, g.tile);
        // Cars come last, since their own background cells would otherwise cover them.
        for (int c = 0; c < 4; ++c) sprite_put_wrap(car_x[c], car_y[c], g.car);
    }
}
BENCHMARK(BM_race_frame_four_cars);

// A car's 32 rows of five bytes into the four planes of a page, as words,
// the row-at-a-time reference beside it.
template <void (*Mask)(const pc98::MaskedRowPlanes&, const uint64_t*, uint32_t, uint32_t, uint32_t)>
void BM_mask_word_rows_32(benchmark::State& state) {
    constexpr uint32_t rows = 32, line = pc98::GraphicsVram::kLineBytes, plane = pc98::GraphicsVram::kPlaneBytes;
    static uint8_t page[pc98::GraphicsVram::kPlanes * plane];
    uint64_t words[5 * rows];
    // The first 32 words get one pattern and the other 128, 32 for each of four planes, another;
    // the XOR with i makes neighbouring rows differ.
    for (uint32_t i = 0; i < 5 * rows; ++i) words[i] = (i < rows ? ~0x00FFFFFFFFFFull : 0x00F0F0F0F0F0ull) ^ i;
    uint8_t* const d[4] = {page + 101 * line + 7, page + plane + 101 * line + 7, page + 2 * plane + 101 * line + 7,
                           page + 3 * plane + 101 * line + 7};
    for (auto _ : state) {
        Mask(d, words, rows, rows, line);
        // Nothing reads the page afterwards, so this keeps the stores from being dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_mask_word_rows_32<pc98::mask_word_rows>);
BENCHMARK(BM_mask_word_rows_32<pc98::mask_word_rows_narrow>);

// A band's 40 squares looked up by number in a table of 512, the
// one-at-a-time reference beside it.
template <bool (*LookUp)(const uint8_t**, const uint8_t* const*, const int*, int)>
void BM_look_up_squares_40(benchmark::State& state) {
    static uint8_t planes[64];
    const uint8_t* table[512];
    for (int n = 0; n < 512; ++n) table[n] = &planes[n % 64];
    int numbers[40];
    // 37 shares no factor with 512, so the 40 numbers are distinct and scattered: 11, 48, 85 and,
    // after wrapping at i = 14, 17.
    for (int i = 0; i < 40; ++i) numbers[i] = (i * 37 + 11) % 512;
    const uint8_t* found[40];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookUp(found, table, numbers, 40));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_look_up_squares_40<look_up_squares>);
BENCHMARK(BM_look_up_squares_40<look_up_squares_narrow>);

}  // namespace
