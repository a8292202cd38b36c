/*
 * Runs a pc98::Machine without a window and checks what the host options do at given ticks:
 * scripted keys, a screenshot, a refused shot folder and a tick limit. A test that needs a machine
 * fills the options, builds the Harness from them, puts a HeadlessMonitor over it and attaches
 * that with set_host before the first idle. Idling then moves the run on, and the outcome is read
 * from the machine's memory, the disk or a thrown exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/harness.h"
#include "host/headless_monitor.h"
#include "host/host_stop.h"
#include "machine/machine.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file in the program's scratch folder, which goes at exit.
fs::path scratch(const char* name) {
    static const test_support::ScratchDir dir("harness");
    return dir / name;
}

// One bit per scan code, eight to a byte: 0x29 is 41, so 41 / 8 = 5 picks the byte at 0x052F and
// 41 % 8 = 1 the mask 0x02.
bool key_held(pc98::Machine& m, uint8_t scan) {
    return m.memory().read8(0, uint16_t(0x052A + scan / 8)) & (1 << (scan % 8));
}

// Idles until the machine has started retrace `tick`.
void run_to(pc98::Machine& m, int64_t tick) {
    while (m.tick() < tick) m.idle();
}

TEST(Harness, KeyScriptHoldsKeysFromTheirTick) {
    const fs::path keys = scratch("keys.txt");
    std::ofstream(keys) << "2 Z\n4\n";
    HostOptions options;
    options.keys_path = keys.string();
    Harness harness(options);
    pc98::Machine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    run_to(m, 1);
    EXPECT_FALSE(key_held(m, 0x29));
    run_to(m, 2);
    EXPECT_TRUE(key_held(m, 0x29));
    run_to(m, 4);
    EXPECT_FALSE(key_held(m, 0x29));
}

TEST(Harness, ShotIsWrittenAtItsTick) {
    const fs::path shot = scratch("shot.png");
    // The check at tick 2 means something only if no such file is there beforehand.
    fs::remove(shot);
    HostOptions options;
    options.shots.push_back({3, shot.string()});
    Harness harness(options);
    pc98::Machine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    run_to(m, 2);
    EXPECT_FALSE(fs::exists(shot));
    run_to(m, 3);
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream in(shot, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(Harness, UnwritableShotFolderIsRefusedBeforeTheStart) {
    HostOptions options;
    options.shots.push_back({1, "/nonexistent-folder/shot.png"});
    EXPECT_THROW(Harness harness(options), HostOptionError);
}

TEST(Harness, TickLimitStopsWithCodeThree) {
    HostOptions options;
    options.max_ticks = 5;
    Harness harness(options);
    pc98::Machine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    try {
        run_to(m, 10);
        FAIL() << "ran past the limit";
    } catch (const HostStop& stop) {
        EXPECT_EQ(stop.code, 3);
        EXPECT_EQ(m.tick(), 5);
    }
}

}  // namespace
