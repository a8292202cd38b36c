// The SSG's rendering cost: one second of 48 kHz sound with the three tone
// channels, the noise and the envelope running, as the chip's raw levels,
// through the board's output stage (band-limited steps and its filters, the
// line level the host takes), and that stage alone on the chip's changes,
// beside writing the same 96 KB of samples with a plain loop and beside the
// high-pass's serial chain alone. The goal is 1 ms of work per second of
// sound; the counter "ratio_to_1ms" reports the time per second of sound
// over 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/board_output.h"
#include "machine/ssg.h"

namespace {

constexpr size_t kSecond = pc98::Ssg::kSampleRate;

void write(pc98::Ssg& ssg, uint8_t reg, uint8_t value) { ssg.write(reg, value, pc98::Ssg::Duration{0}); }

// A chord (about 440, 554 and 659 Hz), noise mixed into channel C,
// channel A on a repeating envelope of about 20 patterns a second.
void play_chord(pc98::Ssg& ssg) {
    const uint16_t periods[] = {142, 113, 95};
    for (uint8_t ch = 0; ch < 3; ++ch) {
        write(ssg, uint8_t(ch * 2), uint8_t(periods[ch] & 0xFF));
        write(ssg, uint8_t(ch * 2 + 1), uint8_t(periods[ch] >> 8));
    }
    write(ssg, 0x06, 12);
    write(ssg, 0x07, 0x98);  // tones A-C and noise C on
    write(ssg, 0x08, 0x10);
    write(ssg, 0x09, 0x0C);
    write(ssg, 0x0A, 0x0A);
    write(ssg, 0x0B, 195);
    write(ssg, 0x0C, 0);
    write(ssg, 0x0D, 0x0E);
}

// Makes one second of sound into `out` with `second` at every iteration;
// the counter: wall time per second of sound over the 1 ms goal.
template <typename MakeSecond>
void seconds_of_sound(benchmark::State& state, std::vector<int16_t>& out, MakeSecond second) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        second();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["ratio_to_1ms"] = spent.count() / double(state.iterations());
}

void BM_SsgSecondThreeChannelsAndEnvelope(benchmark::State& state) {
    pc98::Ssg ssg;
    play_chord(ssg);
    std::vector<int16_t> out(kSecond);
    seconds_of_sound(state, out, [&] { ssg.render(out.data(), out.size()); });
}
BENCHMARK(BM_SsgSecondThreeChannelsAndEnvelope)->Unit(benchmark::kMicrosecond);

// The same second through the board's output stage, taken as the host takes it.
void BM_BoardLineSecondThreeChannelsAndEnvelope(benchmark::State& state) {
    pc98::Ssg ssg;
    pc98::BoardOutput line;
    ssg.set_listener(&line);
    play_chord(ssg);
    std::vector<int16_t> out(kSecond);
    pc98::Ssg::Duration now{0};
    seconds_of_sound(state, out, [&] {
        now += std::chrono::seconds(1);
        ssg.advance_to(now);
        line.take(out.data(), out.size());
    });
}
BENCHMARK(BM_BoardLineSecondThreeChannelsAndEnvelope)->Unit(benchmark::kMicrosecond);

// The changes of the chip's output, as the chip made them.
struct ChangeLog : pc98::SsgListener {
    std::vector<std::pair<int64_t, int32_t>> changes;
    void change(int64_t at, int32_t level) override { changes.emplace_back(at, level); }
    void reach(int64_t) override {}
};

// The board's output stage alone: the same second's changes, made once by
// the chip, fed to the stage again and again a second later each time.
void BM_BoardLineSecondOfTheChipsChanges(benchmark::State& state) {
    pc98::Ssg ssg;
    ChangeLog log;
    ssg.set_listener(&log);
    play_chord(ssg);
    ssg.advance_to(std::chrono::seconds(1));
    pc98::BoardOutput line;
    std::vector<int16_t> out(kSecond);
    int64_t from = 0;
    seconds_of_sound(state, out, [&] {
        for (const auto& [at, level] : log.changes) line.change(from + at, level);
        from += pc98::Ssg::kUnitsPerSecond;
        line.reach(from);
        line.take(out.data(), out.size());
    });
    state.counters["changes"] = double(log.changes.size());
}
BENCHMARK(BM_BoardLineSecondOfTheChipsChanges)->Unit(benchmark::kMicrosecond);

// The floor of any exact output stage: the line's high-pass is a recurrence
// through each sample's 64-bit product, so its samples cost at least one
// multiply, add and shift in a row each. The same chain over a second's
// samples, with a multiplier just under 1 in 30 fraction bits.
void BM_SsgReferenceSerialChain(benchmark::State& state) {
    std::vector<int64_t> in(kSecond);
    for (size_t i = 0; i < in.size(); ++i) in[i] = int64_t(i % 97) << 28;
    int64_t pole = (int64_t(1) << 30) - 2106220;
    benchmark::DoNotOptimize(pole);
    int64_t m = 0;
    for (auto _ : state) {
        for (const int64_t x : in) m = (x + pole * m) >> 30;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SsgReferenceSerialChain)->Unit(benchmark::kMicrosecond);

// The reference: the same number of samples written by a loop.
void BM_SsgReferencePlainLoop(benchmark::State& state) {
    std::vector<int16_t> out(kSecond);
    int16_t v = 0;
    for (auto _ : state) {
        for (int16_t& s : out) s = v++;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SsgReferencePlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
