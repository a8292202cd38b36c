// Ring drawing of the course: one new map row, and a race frame's course
// work for four cars (erase, one scrolled row, two sprite passes).
#include <benchmark/benchmark.h>

#include <cstring>

#include "course/course_map.h"
#include "course/course_view.h"
#include "dos/dos_machine.h"
#include "files/heap.h"
#include "graphics/patterns.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "shell/game_reset.h"
#include "support/solid_pattern.h"

namespace {

constexpr int16_t COURSE = 0;

// 256 rows of tiles, an overlay of 48 rows with a bridge and shadows, the
// map and car patterns, four cars around the camera.
void prepare() {
    game_reset();
    mem_heap_from_dos();
    for (int n = 0; n < 256; ++n) solid_pattern(2, 16, n % 16);
    for (int n = 0; n < 32; ++n) solid_pattern(4, 32, 15);
    map_rows = 256;
    for (int i = 0; i < 256 * 40; ++i) course_map[i] = uint8_t(2 + i % 5);
    CourseRecord& c = course_table[COURSE];
    c.overlay_count = 1;
    c.overlays[0].first_row = 100;
    c.overlays[0].last_row = 147;
    const uint16_t block = mem_alloc(48 * 40);
    for (uint16_t i = 0; i < 48 * 40; ++i) pokeb(block, i, i % 40 < 3 ? 0x84 : i % 40 == 5 ? 0x01 : 0x00);
    c.overlays[0].overlay_data = FarAddress{0, block};
    for (int k = 0; k < 4; ++k) {
        CarRecord& car = car_table[k];
        car.pattern_base = 256;
        car.active = 1;
        car.level[0] = car.level[1] = int16_t(k == 3 ? 1 : 0);
        car.x[0] = car.x[1] = int16_t(24 + 150 * k);
        car.y[0] = car.y[1] = int16_t(110 * 16 + 40 * k);
    }
}

void BM_DrawMapRow(benchmark::State& state) {
    pc98::DosMachine machine;
    prepare();
    int16_t row = 0;
    for (auto _ : state) {
        draw_row(COURSE, 0, int16_t(row * 16), &course_map[row * 40]);
        row = int16_t((row + 1) & 255);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_DrawMapRow);

void BM_CourseFrameFourCars(benchmark::State& state) {
    pc98::DosMachine machine;
    prepare();
    int16_t wraps[2] = {0, 0};
    int16_t view[2] = {int16_t(112 * 16), int16_t(112 * 16)};
    draw_screen(COURSE, view[0]);
    draw_cars(COURSE, 3, 0, wraps, view);
    draw_cars(COURSE, 3, 1, wraps, view);
    int16_t d = 0;
    for (auto _ : state) {
        // The camera climbs one row every frame: the most work a frame does.
        erase_cars(COURSE, 3, d, wraps, view);
        view[d] = int16_t(view[1 - d] - 16);
        if (view[d] < 0) view[d] = int16_t(view[d] + map_height());
        for (int k = 0; k < 4; ++k) car_table[k].y[d] = wrap_y(view[d] + 40 * k - 60);
        scroll_rows(COURSE, d, wraps, view);
        draw_cars(COURSE, 3, d, wraps, view);
        d = int16_t(1 - d);
    }
}
BENCHMARK(BM_CourseFrameFourCars);

}  // namespace
