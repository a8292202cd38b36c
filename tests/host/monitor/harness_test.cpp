/*
 * Runs a pc98::DosMachine under a Harness and a HeadlessMonitor and checks what the host options
 * bring about: scripted keys, a PNG shot, the stop at a tick limit and the recorded sound. Options
 * are filled before the Harness is built from them, and the monitor is attached with set_host
 * before the machine first idles. Idling carries the run forward, after which the tests look at
 * the keyboard, the scratch folder or the harness. A bad shot folder is refused by the Harness
 * constructor, with no machine made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos/dos_machine.h"
#include "host/common/host_stop.h"
#include "host/monitor/harness.h"
#include "host/monitor/headless_monitor.h"
#include "machine/fm_board.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/retrace_clock.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A file in the program's scratch folder, which goes at exit.
fs::path scratch(const char* name) {
    // Made on the first call and shared by later ones, so the paths handed out stay usable until
    // the program's statics are destroyed.
    static const test_support::ScratchDir dir("harness");
    return dir / name;
}

// Idles until the machine has started retrace `tick`.
void run_to(pc98::Machine& m, int64_t tick) {
    while (m.tick() < tick) m.idle();
}

TEST(Harness, KeyScriptHoldsKeysFromTheirTick) {
    const fs::path keys = scratch("keys.txt");
    // Z (0x29) is held from tick 2; the line with a tick and no key lets it go at 4.
    std::ofstream(keys) << "2 Z\n4\n";
    HostOptions options;
    options.keys_path = keys.string();
    Harness harness(options);
    pc98::DosMachine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    run_to(m, 1);
    EXPECT_FALSE(m.keyboard().key_down(0x29));
    run_to(m, 2);
    EXPECT_TRUE(m.keyboard().key_down(0x29));
    run_to(m, 4);
    EXPECT_FALSE(m.keyboard().key_down(0x29));
}

TEST(Harness, ShotIsWrittenAtItsTick) {
    const fs::path shot = scratch("shot.png");
    fs::remove(shot);
    HostOptions options;
    options.shots.push_back({3, shot.string()});
    Harness harness(options);
    pc98::DosMachine m;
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
    pc98::DosMachine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    try {
        run_to(m, 10);
        // Reached only when no HostStop came out of run_to, whose target of 10 lies past the limit
        // of 5.
        FAIL() << "ran past the limit";
    } catch (const HostStop& stop) {
        EXPECT_EQ(stop.code, 3);
        EXPECT_EQ(m.tick(), 5);
    }
}

// Headless, --wav keeps every sample the FM board made, retrace by retrace.
TEST(Harness, WavHoldsTheWholeRunsSound) {
    const fs::path wav = scratch("run.wav");
    int64_t samples = 0;
    {
        // These objects live in an inner block so that the harness is destroyed before the file is
        // read back; only the sample count outlives them.
        HostOptions options;
        options.headless = true;
        options.wav_path = wav.string();
        Harness harness(options);
        pc98::DosMachine m;
        HeadlessMonitor monitor(harness);
        m.set_host(&monitor);
        // Channel A: TP 100 (624 Hz) at level 15.
        const uint8_t writes[][2] = {{0x00, 100}, {0x01, 0}, {0x08, 0x0F}, {0x07, 0xBE}};
        // Each pair is a register number and its value, and the number has to go out first to
        // select where the value lands.
        for (const auto& w : writes) {
            m.out(pc98::FmBoard::kAddressPort, w[0]);
            m.out(pc98::FmBoard::kDataPort, w[1]);
        }
        run_to(m, 57);
        EXPECT_FALSE(harness.sound().empty());
        // The expected length comes from the machine's clock and not from the file, so lost or
        // doubled samples show up as a wrong size.
        samples = pc98::Ssg::units_at(m.clock().now()) / pc98::Ssg::kUnitsPerSample;
    }
    std::ifstream in(wav, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(wav);
    // A 44-byte header, then two bytes a sample: 48000 samples would make 96044 bytes.
    ASSERT_EQ(bytes.size(), 44 + size_t(samples) * 2);
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), uint32_t(samples) * 2);
    // A second of it (57 retraces, a little over) holds the tone's 624 cycles.
    int edges = 0;
    for (size_t i = 1; i < size_t(samples); ++i) {
        const int16_t a = int16_t(u16(44 + 2 * (i - 1))), b = int16_t(u16(44 + 2 * i));
        // Counts upward crossings of half the channel's full level, one for each cycle of the
        // tone. 48000 samples would give 624; the tolerance of one covers a cycle cut off at
        // either end.
        edges += a < pc98::Ssg::kChannelFull / 2 && b >= pc98::Ssg::kChannelFull / 2;
    }
    EXPECT_NEAR(edges, 624.0 * double(samples) / 48000, 1.0);
}

TEST(Harness, HeadlessWithoutWavTakesNoSound) {
    HostOptions options;
    options.headless = true;
    Harness harness(options);
    pc98::DosMachine m;
    HeadlessMonitor monitor(harness);
    m.set_host(&monitor);
    m.out(pc98::FmBoard::kAddressPort, 0x08);
    m.out(pc98::FmBoard::kDataPort, 0x0F);
    run_to(m, 3);
    EXPECT_TRUE(harness.sound().empty());
}

}  // namespace
