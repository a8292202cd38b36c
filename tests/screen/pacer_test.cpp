/*
 * Checks how menu reading and frame pacing behave in retrace ticks, on an emulated machine that
 * runs inside the test. The keyboard is a function of the tick: at each retrace the host asks it
 * which keys are down, so a test can script a press and its release before making a single
 * blocking call. The game's state lives in globals, which the fixture resets before each test and
 * the tests then read or preset directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "dos/dos_machine.h"
#include "graphics/vsync.h"
#include "host/common/key_codes.h"
#include "input/input.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "screen/game_clocks.h"
#include "screen/game_options.h"
#include "screen/pacer.h"
#include "shell/game_reset.h"

namespace {

// Holds the keys a function of the retrace tick names.
class KeyHost : public pc98::MachineHost {
public:
    std::function<std::vector<uint8_t>(uint64_t)> keys = [](uint64_t) { return std::vector<uint8_t>{}; };

    // Releasing everything first makes the keyboard hold exactly the keys named for this tick, so
    // a key missing from the list counts as let go.
    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        machine.keyboard().release_all();
        for (uint8_t k : keys(tick)) machine.keyboard().set_key(k, true);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}

    // New keys take hold at once, as if the retrace had just passed.
    void hold(pc98::Machine& machine, std::function<std::vector<uint8_t>(uint64_t)> f) {
        keys = std::move(f);
        retrace_start(machine, uint64_t(machine.tick()));
    }
};

class Pacer : public ::testing::Test {
protected:
    Pacer() {
        machine.set_host(&host);
        // Has to come before vsync_start: it writes the vsync globals back too, vsync_installed
        // among them.
        game_reset();
        vsync_start();
        pace_reset();
    }
    ~Pacer() override { vsync_end(); }

    // Calls menu_read(n) `calls` times; gives the indices of calls that passed `bit`.
    std::vector<int> passes(uint16_t n, int calls, InputBits bit) {
        std::vector<int> passed;
        for (int i = 0; i < calls; ++i) {
            EXPECT_EQ(menu_read(n), 0);
            if (input_bits & bit) passed.push_back(i);
        }
        return passed;
    }

    // Declared before the machine, which is given its address, so it is destroyed after it.
    KeyHost host;
    pc98::DosMachine machine;
};

TEST_F(Pacer, HeldDirectionRepeatsAfterItsDelay) {
    host.hold(machine, [](uint64_t) { return std::vector<uint8_t>{key_codes::LEFT}; });
    // The press passes at call 0, the next 18 calls are held back, then every fourth passes: 19,
    // 23, 27.
    EXPECT_EQ(passes(1, 40, IN_LEFT), (std::vector<int>{0, 19, 23, 27, 31, 35, 39}));
    host.hold(machine, [](uint64_t) { return std::vector<uint8_t>{}; });
    // A read with no key held clears the repeat count, so the next press passes at its first call
    // again.
    menu_read(1);
    EXPECT_EQ(repeat_left, 0);
    host.hold(machine, [](uint64_t) { return std::vector<uint8_t>{key_codes::LEFT}; });
    EXPECT_EQ(passes(3, 13, IN_LEFT), (std::vector<int>{0, 6, 8, 10, 12}));
}

TEST_F(Pacer, ConfirmActsOnReleaseWithTheBitsOfThePress) {
    struct Case {
        uint16_t confirm, cancel;
        uint8_t key;
        InputBits bit;
    };
    const Case cases[] = {
        {IN_ACCEL, IN_BRAKE, key_codes::Z, IN_ACCEL},
        {IN_BRAKE, IN_ACCEL, key_codes::X, IN_BRAKE},  // masks exchanged: the brake button confirms
    };
    for (const Case& c : cases) {
        game_options.confirm_mask = c.confirm;
        game_options.cancel_mask = c.cancel;
        const uint64_t release = uint64_t(machine.tick()) + 30;
        host.hold(machine, [&](uint64_t t) {
            return t < release ? std::vector<uint8_t>{c.key, key_codes::LEFT} : std::vector<uint8_t>{};
        });
        EXPECT_EQ(menu_read(1), 0);
        // One call lasts through the whole press, about 30 ticks. LEFT is let go together with the
        // button, yet its bit is still reported.
        EXPECT_GE(uint64_t(machine.tick()), release);
        EXPECT_EQ(input_bits & (c.bit | IN_LEFT), c.bit | IN_LEFT);
        menu_read(1);  // nothing held
    }
}

TEST_F(Pacer, EscIsReportedAfterItsRelease) {
    const uint64_t release = uint64_t(machine.tick()) + 20;
    host.hold(machine, [&](uint64_t t) {
        return t < release ? std::vector<uint8_t>{key_codes::ESC, key_codes::LEFT} : std::vector<uint8_t>{};
    });
    EXPECT_EQ(menu_read(1), 1);
    EXPECT_GE(uint64_t(machine.tick()), release);
    EXPECT_TRUE(input_bits & IN_LEFT);
}

TEST_F(Pacer, QuietFrameAdvancesTheClocksByExactlyNWhenLate) {
    race_clock = 10;
    tick_total = 10;
    pace_target = 5;
    vsync_timer = 50;  // late
    const int64_t tick = machine.tick();
    pace_frame_quiet(2);
    EXPECT_EQ(race_clock, 12u);
    EXPECT_EQ(tick_total, 12u);
    // The new target counts from the late timer, 50 + 2, not from the old target, 5 + 2, so lost
    // ticks are not caught up.
    EXPECT_EQ(pace_target, 52u);
    EXPECT_EQ(machine.tick(), tick);  // no wait

    pace_frame_quiet(2);  // on time: waits for two ticks
    EXPECT_EQ(vsync_timer, 52u);
    EXPECT_EQ(race_clock, 14u);
}

}  // namespace
