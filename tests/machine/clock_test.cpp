#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/retrace_clock.h"

namespace {

using pc98::RetraceClock;

struct RecordingHost : pc98::MachineHost {
    std::vector<uint64_t> ticks;
    std::vector<std::chrono::steady_clock::time_point> waits;
    std::vector<bool> retrace_flag;
    void retrace_start(pc98::Machine& m, uint64_t tick) override {
        ticks.push_back(tick);
        retrace_flag.push_back(m.in_retrace());
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point when) override { waits.push_back(when); }
};

TEST(RetraceClock, EdgesAlternateAndNumberRetracesFromZero) {
    pc98::Machine m;
    RecordingHost host;
    m.set_host(&host);
    EXPECT_EQ(m.tick(), -1);
    EXPECT_FALSE(m.in_retrace());
    // After edge n: retrace start for even n, retrace end for odd n.
    for (int n = 0; n < 10; ++n) {
        const auto before = m.clock().now();
        m.idle();
        const bool start = n % 2 == 0;
        EXPECT_EQ(m.in_retrace(), start);
        EXPECT_EQ(m.tick(), n / 2);
        const auto step = m.clock().now() - before;
        if (n > 0) {
            EXPECT_EQ(step, start ? RetraceClock::kActive : RetraceClock::kRetrace);
        }
    }
    EXPECT_EQ(host.ticks, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(host.retrace_flag, std::vector<bool>(5, true));
    EXPECT_TRUE(host.waits.empty());  // virtual time never waits
}

// Virtual time takes an edge at once; paused before every edge and resumed
// by the host's first wait, the clock takes the same edges after the wait.
TEST(RetraceClock, EdgesTakenAtOnceAreThoseTakenAfterAWait) {
    struct ResumingHost : RecordingHost {
        void wait_until(pc98::Machine& m, std::chrono::steady_clock::time_point) override { m.clock().resume(); }
    };
    struct Run {
        pc98::Machine machine;
        ResumingHost host;
        int interrupts = 0;
        Run() {
            machine.set_host(&host);
            machine.set_vector(0x0A, machine.register_code([this](pc98::Regs&) {
                ++interrupts;
                machine.out(0x00, 0x20);
                machine.out(0x64, 0);
            }));
            machine.out(0x02, uint8_t(machine.in(0x02) & ~0x04));
            machine.out(0x64, 0);
        }
    };
    Run at_once, after_wait;
    for (int n = 0; n < 12; ++n) {
        at_once.machine.idle();
        after_wait.machine.clock().pause();
        after_wait.machine.idle();
        EXPECT_EQ(after_wait.machine.clock().now(), at_once.machine.clock().now());
        EXPECT_EQ(after_wait.machine.tick(), at_once.machine.tick());
        EXPECT_EQ(after_wait.machine.in_retrace(), at_once.machine.in_retrace());
        EXPECT_EQ(after_wait.interrupts, at_once.interrupts);
    }
    EXPECT_EQ(at_once.interrupts, 6);
    EXPECT_EQ(after_wait.host.ticks, at_once.host.ticks);
    EXPECT_EQ(after_wait.host.retrace_flag, at_once.host.retrace_flag);
}

TEST(RetraceClock, FrameRateAndRetraceLengthAreThoseOfThe400LineMode) {
    EXPECT_NEAR(1e9 / double(RetraceClock::kFrame.count()), 56.42, 0.001);
    EXPECT_GT(RetraceClock::kRetrace, std::chrono::milliseconds(1));
    EXPECT_LT(RetraceClock::kRetrace, std::chrono::milliseconds(3));
}

TEST(RetraceClock, RealTimeWaitsForEdgesOnTheFrameGrid) {
    pc98::MachineConfig cfg;
    cfg.real_time = true;
    pc98::Machine m(cfg);
    RecordingHost host;
    m.set_host(&host);
    for (int n = 0; n < 6; ++n) m.idle();
    EXPECT_EQ(m.tick(), 2);
    EXPECT_EQ(host.ticks.size(), 3u);
    // The host may skip a wait when the test machine is slow, but every wait
    // asked for lies on a retrace start (w0 + k frames) or end (+ retrace).
    ASSERT_FALSE(host.waits.empty());
    const auto w0 = host.waits[0];
    for (auto w : host.waits) {
        const auto d = w - w0;
        const bool start = d % RetraceClock::kFrame == decltype(d){0};
        const bool end = (d - RetraceClock::kRetrace) % RetraceClock::kFrame == decltype(d){0};
        const bool start_after_end = (d + RetraceClock::kRetrace) % RetraceClock::kFrame == decltype(d){0};
        EXPECT_TRUE(start || end || start_after_end);
    }
}

}  // namespace

namespace {

// Real time on a clock of the test's own: the host's wait moves it on.
struct SimulatedHost : pc98::MachineHost {
    std::chrono::steady_clock::time_point now{};
    int waits = 0;
    void retrace_start(pc98::Machine&, uint64_t) override {}
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point when) override {
        ++waits;
        now = when;
    }
};

class RealTimeClock : public ::testing::Test {
protected:
    RealTimeClock() : m(config()) {
        m.set_host(&host);
        m.clock().set_wall_clock([this] { return host.now; });
    }
    static pc98::MachineConfig config() {
        pc98::MachineConfig cfg;
        cfg.real_time = true;
        return cfg;
    }
    // Runs edges until retrace `tick` has started; gives the waits it took.
    int run_to(int64_t tick) {
        const int before = host.waits;
        while (m.tick() < tick || !m.in_retrace()) m.idle();
        return host.waits - before;
    }
    SimulatedHost host;
    pc98::Machine m;
};

TEST_F(RealTimeClock, OnTimeEveryEdgeIsWaitedFor) {
    EXPECT_EQ(run_to(9), 19);
    EXPECT_EQ(m.clock().late_retraces(), 0u);
}

TEST_F(RealTimeClock, FallingBehindCountsTheMissedRetracesWithoutWaiting) {
    run_to(9);
    host.now += RetraceClock::kFrame * 5;  // the program was busy for five frames
    EXPECT_EQ(run_to(14), 0);              // taken at once, every one counted
    EXPECT_EQ(m.clock().late_retraces(), 4u);
    EXPECT_GT(run_to(16), 0);  // caught up: back to waiting
}

TEST_F(RealTimeClock, LongStallResynchronisesInsteadOfBursting) {
    run_to(9);
    host.now += std::chrono::seconds(2);  // 112 frames
    m.idle();                             // retrace 9 ends now
    EXPECT_EQ(m.tick(), 9);
    EXPECT_EQ(run_to(10), 1);  // the next retrace is a full beat later
    EXPECT_EQ(m.tick(), 10);
}

}  // namespace

namespace {

// The host pauses the clock for `waits_paused` of its waits, then resumes it.
struct PausingHost : pc98::MachineHost {
    std::chrono::steady_clock::time_point now{};
    int waits_paused = 0;
    std::vector<std::chrono::steady_clock::time_point> paused_waits;
    uint64_t retraces = 0;
    void retrace_start(pc98::Machine&, uint64_t) override { ++retraces; }
    void wait_until(pc98::Machine& m, std::chrono::steady_clock::time_point when) override {
        if (m.clock().paused()) {
            paused_waits.push_back(when);
            if (int(paused_waits.size()) == waits_paused) m.clock().resume();
        }
        now = when;
    }
};

struct PauseCase {
    const char* name;
    bool real_time;
};

class PausedClock : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PausedClock, StandsStillWhilePausedAndTakesUpTheBeatOnResuming) {
    pc98::MachineConfig cfg;
    cfg.real_time = GetParam().real_time;
    pc98::Machine m(cfg);
    PausingHost host;
    m.set_host(&host);
    m.clock().set_wall_clock([&host] { return host.now; });
    while (m.tick() < 5) m.idle();
    const auto time_before = m.clock().now();
    const uint64_t retraces_before = host.retraces;

    host.waits_paused = 20;  // a third of a second, shorter than a resynchronising stall
    m.clock().pause();
    m.idle();  // waits until resumed, then takes one edge

    ASSERT_EQ(host.paused_waits.size(), 20u);
    for (size_t i = 1; i < host.paused_waits.size(); ++i)
        EXPECT_EQ(host.paused_waits[i] - host.paused_waits[i - 1], RetraceClock::kFrame);
    EXPECT_EQ(m.clock().now() - time_before, RetraceClock::kRetrace);  // retrace 5 ended, nothing more
    EXPECT_EQ(m.tick(), 5);
    EXPECT_EQ(host.retraces, retraces_before);
    EXPECT_EQ(m.clock().late_retraces(), 0u);  // no missed frames to make up
    while (m.tick() < 6) m.idle();
    EXPECT_EQ(host.retraces, retraces_before + 1);
    EXPECT_EQ(m.clock().late_retraces(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, PausedClock,
                         ::testing::Values(PauseCase{"real_time", true}, PauseCase{"virtual_time", false}),
                         [](const ::testing::TestParamInfo<PauseCase>& p) { return std::string(p.param.name); });

// Paused while the clock waits for an edge (the window lost the focus
// between two retraces): the edge is not taken until the clock resumes.
TEST(PausedClock, PausedDuringTheWaitForAnEdgeTheEdgeWaits) {
    pc98::MachineConfig cfg;
    cfg.real_time = true;
    pc98::Machine m(cfg);
    struct : PausingHost {
        bool paused_once = false;
        void wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) override {
            if (!paused_once && !machine.clock().paused() && machine.tick() == 3) {
                paused_once = true;
                machine.clock().pause();
                waits_paused = 5;
            }
            PausingHost::wait_until(machine, when);
        }
    } host;
    m.set_host(&host);
    m.clock().set_wall_clock([&host] { return host.now; });
    while (m.tick() < 3) m.idle();
    const uint64_t retraces = host.retraces;
    while (m.tick() < 4) m.idle();
    EXPECT_EQ(host.paused_waits.size(), 5u);
    EXPECT_EQ(host.retraces, retraces + 1);
    EXPECT_GE(host.now - host.paused_waits.front(), RetraceClock::kFrame * 4);  // retrace 4 came after the pause
}

}  // namespace
