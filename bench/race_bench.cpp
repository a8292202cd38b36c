// A whole practice race, every drawing step included, on the headless
// machine: three opponents, the player's car driven like the pilot; and the
// same race with 0 to 3 opponents, for the cost of a frame per car.
#include <benchmark/benchmark.h>

#include <chrono>

#include "course/course_map.h"
#include "support/race_machine.h"

namespace {

constexpr double RETRACE_HZ = 56.42;

// The first course of three laps that has a map, else the first with a map.
int16_t three_lap_course() {
    const uint16_t present = course_maps_present();
    int16_t any = -1;
    for (int16_t c = 0; c < COURSE_COUNT; ++c) {
        if (!(present & (1u << c))) continue;
        if (course_table[c].race_laps == 3) return c;
        if (any < 0) any = c;
    }
    return any;
}

// Races with `opponents` program-driven cars, one an iteration; sets the
// counters game_s, frames and x_real_time.
void whole_races(benchmark::State& state, int16_t opponents) {
    if (!RaceMachine::data_built()) {
        state.SkipWithError("the program and its data are not built");
        return;
    }
    double game_seconds = 0;
    double wall_seconds = 0;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RaceMachine m("bench");
        m.trace_off();
        if (!m.start_up(opponents)) {
            state.SkipWithError("start-up failed");
            return;
        }
        const int16_t course = three_lap_course();
        ScriptedPlayer player;
        m.host.keys = std::ref(player);
        const int64_t start_tick = m.machine().tick();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run_race(course, opponents, RACE_LIVE, VIEW_PLAYER));
        const auto end = std::chrono::steady_clock::now();

        state.PauseTiming();
        wall_seconds += std::chrono::duration<double>(end - start).count();
        game_seconds += double(m.machine().tick() - start_tick) / RETRACE_HZ;
        frames += double(race_frame);
        state.ResumeTiming();
    }
    state.counters["game_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    // The reference is real time: game seconds (retraces at 56.42 Hz) per
    // second of this machine's wall clock, how many times real time.
    state.counters["x_real_time"] = game_seconds / wall_seconds;
}

void BM_WholeRace(benchmark::State& state) { whole_races(state, 3); }
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The time of a frame beside the race without opponents: frames_per_s.
void BM_RaceByCars(benchmark::State& state) {
    whole_races(state, int16_t(state.range(0)));
    state.counters["frames_per_s"] =
        benchmark::Counter(state.counters["frames"] * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaceByCars)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
