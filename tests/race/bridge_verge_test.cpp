// Course 14 runs up its opening straight and over its own bridge. A player
// who keeps to the grass right of the bridge road, between its kerb and the
// tyre wall, crosses the lines of the bridge's level gates just beyond
// their right ends: the car stays on the ground level beside the bridge and
// drives on past it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "course/course_map.h"
#include "graphics/vector_angle.h"
#include "race/opponent.h"
#include "screen/game_clocks.h"
#include "support/race_machine.h"

namespace {

constexpr int16_t CROSSING_COURSE = 14;
constexpr int16_t OPPONENTS = 3;
constexpr int16_t LOOK_AHEAD = 32;  // the driver aims at its line this far up the road
constexpr uint32_t FRAME_LIMIT = 1500;
constexpr uint32_t STAND_LIMIT = 200;  // frames without moving that count as held

// Holds x = `x` while the car is below `until_y`, then the next leg's x.
struct Leg {
    int16_t until_y;
    int16_t x;
};

// Car 0 driven like the pilot until the first leg's y, then aimed up the
// road along each leg's x in turn; once past the last leg, the race is quit.
class VergeDriver {
public:
    VergeDriver(int16_t pilot_until_y, std::vector<Leg> legs) : pilot_until_y_(pilot_until_y), legs_(std::move(legs)) {}

    std::vector<uint8_t> operator()(uint64_t tick) {
        // The race counts its frames from 0; before it starts, the frame
        // count is the last race's. The car waits for the go light.
        if (race_frame == 0) armed_ = true;
        if (!armed_ || race_frame == 0 || race_clock == 0) return {};
        const int16_t d = int16_t(race_state.page);
        const CarRecord& car = car_table[0];
        if (race_frame != seen_frame_) observe_frame(car, d);
        if (quit_from_ == 0 && (next_leg_ == legs_.size() || race_frame >= FRAME_LIMIT)) quit_from_ = tick;
        if (quit_from_ != 0) return quit_keys(tick - quit_from_);
        if (car.y[d] > pilot_until_y_) return pilot_keys();
        return aim_at(car, d, legs_[next_leg_].x);
    }

    bool passed() const { return next_leg_ == legs_.size(); }
    uint32_t longest_stand() const { return longest_stand_; }
    int16_t stand_x() const { return stand_x_; }
    int16_t stand_y() const { return stand_y_; }
    uint32_t raised_frames() const { return raised_frames_; }
    // x of car 0 at each upward crossing of a gate's line, by gate.
    const std::vector<std::vector<int16_t>>& crossings() const { return crossings_; }

private:
    void observe_frame(const CarRecord& car, int16_t d) {
        seen_frame_ = race_frame;
        if (car.x[d] == last_x_ && car.y[d] == last_y_) {
            if (++stand_ > longest_stand_) {
                longest_stand_ = stand_;
                stand_x_ = last_x_;
                stand_y_ = last_y_;
            }
        } else {
            stand_ = 0;
        }
        const OverlayRecord& ov = course_table[CROSSING_COURSE].overlays[0];
        crossings_.resize(size_t(ov.gate_count));
        for (int16_t g = 0; g < ov.gate_count; ++g)
            if (last_y_ >= ov.gate_y[g] && car.y[d] < ov.gate_y[g]) crossings_[size_t(g)].push_back(car.x[d]);
        last_x_ = car.x[d];
        last_y_ = car.y[d];
        if (car.level[d] != 0) ++raised_frames_;
        while (next_leg_ < legs_.size() && car.y[d] < legs_[next_leg_].until_y) ++next_leg_;
    }

    static std::vector<uint8_t> aim_at(const CarRecord& car, int16_t d, int16_t x) {
        const int16_t dx = int16_t(x - car.x[d]);
        const int16_t turn = angle_diff(vector_angle(LOOK_AHEAD, dx), int16_t(car.heading & 0xFF));
        std::vector<uint8_t> held{car.skid == 0 ? key_codes::Z : key_codes::X};
        if (turn >= 4) held.push_back(key_codes::LEFT);
        if (turn <= -4) held.push_back(key_codes::RIGHT);
        return held;
    }

    static std::vector<uint8_t> quit_keys(uint64_t into) {
        for (const KeyPhase& phase : quit_phases()) {
            if (into < uint64_t(phase.ticks)) return phase.keys;
            into -= uint64_t(phase.ticks);
        }
        return {};
    }

    bool armed_ = false;
    int16_t pilot_until_y_;
    std::vector<Leg> legs_;
    size_t next_leg_ = 0;
    uint32_t seen_frame_ = UINT32_MAX;
    int16_t last_x_ = 0, last_y_ = 0, stand_x_ = 0, stand_y_ = 0;
    uint32_t stand_ = 0, longest_stand_ = 0, raised_frames_ = 0;
    std::vector<std::vector<int16_t>> crossings_;
    uint64_t quit_from_ = 0;
};

struct VergeDrive {
    const char* name;
    std::vector<Leg> legs;
};

class BridgeVerge : public ::testing::TestWithParam<VergeDrive> {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built()) GTEST_SKIP() << "the program and its data are not built";
    }
};

// The straight runs up at x 300 from y 6100; the bridge's band ends at y 4720.
constexpr int16_t STRAIGHT_Y = 6100;
constexpr int16_t PAST_THE_BRIDGE_Y = 4400;

TEST_P(BridgeVerge, CarPassesBesideTheBridgeOnTheGroundAndDrivesOn) {
    const VergeDrive& drive = GetParam();
    RaceMachine m(drive.name);
    ASSERT_TRUE(m.start_up(OPPONENTS));
    m.trace_off();
    VergeDriver driver(STRAIGHT_Y, drive.legs);
    m.host.keys = std::ref(driver);
    ASSERT_EQ(run_race(CROSSING_COURSE, OPPONENTS, 1, 0), 0);
    EXPECT_TRUE(driver.passed()) << "car 0 did not get past the bridge by frame " << FRAME_LIMIT;
    EXPECT_LT(driver.longest_stand(), STAND_LIMIT) << "held at " << driver.stand_x() << "," << driver.stand_y();
    EXPECT_EQ(driver.raised_frames(), 0u);
    const OverlayRecord& ov = course_table[CROSSING_COURSE].overlays[0];
    ASSERT_EQ(driver.crossings().size(), size_t(ov.gate_count));
    for (int16_t g = 0; g < ov.gate_count; ++g) {
        ASSERT_FALSE(driver.crossings()[size_t(g)].empty()) << "gate " << g << " never crossed";
        for (int16_t x : driver.crossings()[size_t(g)])
            EXPECT_GT(x, ov.gate_x_max[g]) << "gate " << g << " crossed on the road, not beside it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, BridgeVerge,
    ::testing::Values(VergeDrive{"verge_all_the_way", {{PAST_THE_BRIDGE_Y, 379}}},
                      VergeDrive{"verge_then_nearer_the_kerb", {{5150, 390}, {PAST_THE_BRIDGE_Y, 377}}}),
    [](const ::testing::TestParamInfo<VergeDrive>& drive) { return std::string(drive.param.name); });

}  // namespace
