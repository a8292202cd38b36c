// The race trace's frame line with each number's text kept while it stays,
// against the line put together anew, frame after frame.
#include "race/race_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "records/record_book.h"
#include "screen/game_clocks.h"

namespace {

// Frames whose numbers mostly stay, else take a small, a large or an
// extreme value of either sign, for every count of cars and either page.
TEST(RaceTrace, FrameLinesWithKeptNumbersAreTheLinesPutTogetherAnew) {
    // A fixed seed gives the same frames on each run, so a failing frame number can be reached
    // again.
    std::mt19937 rng(29);
    const int32_t extremes[] = {
        0, 1, -1, 9, 10, -10, 99, 100, 9999, 10000, 32767, -32768, 65535, 2147483647, -2147483647 - 1};
    // Of four equally likely draws one takes an extreme, one a value from the whole range and two
    // keep the old number, so about half of the numbers stay. The clamp fits the extremes to the
    // field: for 0 to 65535, -1 becomes 0 and 2147483647 becomes 65535.
    auto next = [&](int32_t now, int32_t low, int32_t high) -> int32_t {
        switch (rng() % 4) {
        case 0: return int32_t(std::clamp<int64_t>(extremes[rng() % std::size(extremes)], low, high));
        // Worked out in 64 bits because the full int32_t range has 4294967296 values, one more
        // than 32 bits can hold.
        case 1: return int32_t(low + int64_t(uint64_t(rng()) % uint64_t(int64_t(high) - low + 1)));
        default: return now;  // the number stays
        }
    };
    constexpr int16_t kI16Low = std::numeric_limits<int16_t>::min(), kI16High = std::numeric_limits<int16_t>::max();
    char fast[RACE_TRACE_LINE_BYTES], exact[RACE_TRACE_LINE_BYTES];
    for (uint32_t frame = 0; frame < 3000; ++frame) {
        // Cars are changed whether or not the next line shows them, so one that returns to the
        // line may have new numbers behind its kept text.
        for (CarRecord& car : car_table) {
            for (int d = 0; d < 2; ++d) {
                car.x[d] = int16_t(next(car.x[d], kI16Low, kI16High));
                car.y[d] = int16_t(next(car.y[d], kI16Low, kI16High));
                car.level[d] = int16_t(next(car.level[d], kI16Low, kI16High));
                car.wraps[d] =
                    next(car.wraps[d], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            }
            car.speed = int16_t(next(car.speed, kI16Low, kI16High));
            car.heading = uint16_t(next(car.heading, 0, 65535));
            car.steer = uint16_t(next(car.steer, 0, 65535));
            car.skid = int16_t(next(car.skid, kI16Low, kI16High));
            car.spin = int16_t(next(car.spin, kI16Low, kI16High));
            car.lap = uint16_t(next(car.lap, 0, 65535));
            car.rank = int16_t(next(car.rank, kI16Low, kI16High));
            car.target = int16_t(next(car.target, kI16Low, kI16High));
        }
        race_clock = uint16_t(next(race_clock, 0, 65535));
        tick_total = uint16_t(next(tick_total, 0, 65535));
        const auto opponents = int16_t(rng() % CAR_COUNT);
        const auto d = int16_t(rng() % 2);
        const int32_t tick =
            next(int32_t(frame), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // Every seventh frame gets a number near the top of 32 bits, such as 4294967288 for frame
        // 7, so the text switches between ten digits and a few.
        const uint32_t number = frame % 7 == 0 ? 4294967295u - frame : frame;
        const int n = race_trace_frame_line(fast, number, tick, opponents, d);
        const int want = race_trace_frame_line_exact(exact, number, tick, opponents, d);
        // The strings are built from the returned lengths, so a wrong length fails as well as a
        // wrong character.
        ASSERT_EQ(std::string(fast, size_t(n)), std::string(exact, size_t(want))) << "frame " << frame;
    }
}

}  // namespace
