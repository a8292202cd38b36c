#include "race/race_trace.h"

#include <cstdio>

#include "machine/bus.h"
#include "records/record_book.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"

namespace {

constexpr uint16_t TRACE_PORT = 0xE9;
constexpr uint16_t TICK_PORT = 0xEA;  // four bytes, low byte first
constexpr uint8_t TRACE_PRESENT = 0xE9;

// One frame line holds the head and up to four cars of 12 numbers each.
char trace_line[640];

void put_text(const char* text, int length) {
    for (int i = 0; i < length && text[i] != 0; ++i) outportb(TRACE_PORT, uint8_t(text[i]));
}

uint32_t machine_tick() {
    uint32_t tick = 0;
    for (uint16_t i = 0; i < 4; ++i) tick |= uint32_t(inportb(uint16_t(TICK_PORT + i))) << (8 * i);
    return tick;
}

}  // namespace

bool race_trace_attached() { return inportb(TRACE_PORT) == TRACE_PRESENT; }

void race_trace_start(int16_t course, int16_t opponent_count, int16_t live, int16_t view) {
    if (!race_trace_attached()) return;
    const int n = std::snprintf(trace_line, sizeof(trace_line), "race course=%d opponents=%d live=%d view=%d\n", course,
                                opponent_count, live, view);
    put_text(trace_line, n);
}

void race_trace_frame(uint32_t frame, int16_t opponent_count, int16_t d) {
    if (!race_trace_attached()) return;
    const int32_t tick = int32_t(machine_tick());
    int n = std::snprintf(trace_line, sizeof(trace_line), "frame %u tick=%d clock=%u total=%u", unsigned(frame),
                          int(tick), unsigned(race_clock), unsigned(tick_total));
    for (int16_t k = 0; k <= opponent_count && n < int(sizeof(trace_line)); ++k) {
        const CarRecord& car = car_table[k];
        n +=
            std::snprintf(trace_line + n, sizeof(trace_line) - size_t(n), " | %d %d %ld %d %u %u %d %d %d %u %d %d",
                          car.x[d], car.y[d], long(car.wraps[d]), car.speed, unsigned(car.heading), unsigned(car.steer),
                          car.skid, car.spin, car.level[d], unsigned(car.lap), car.rank, car.target);
    }
    if (n > int(sizeof(trace_line)) - 2) n = int(sizeof(trace_line)) - 2;
    trace_line[n++] = '\n';
    trace_line[n] = 0;
    put_text(trace_line, n);
}

void race_trace_end(int16_t result) {
    if (!race_trace_attached()) return;
    const int n = std::snprintf(trace_line, sizeof(trace_line), "end result=%d\n", result);
    put_text(trace_line, n);
}
