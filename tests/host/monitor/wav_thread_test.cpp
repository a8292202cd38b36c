// The WAV thread's file against the one the machine's thread writes in
// line: the same steps, played to the same chip, give the same bytes,
// however the steps are handed over; a write that fails ends the thread's
// sound and is said by failed().
#include "host/monitor/wav_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "host/monitor/harness.h"
#include "host/monitor/headless_monitor.h"
#include "machine/fm_board.h"
#include "support/scratch_dir.h"

namespace {

using pc98::BoardOutput;
using pc98::Ssg;
using pc98::SsgStep;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A seeded history: register writes of every kind, dense (a few units apart)
// or far apart, the chip run to a point every few milliseconds as the
// retraces do, and stretches of seconds where every channel is silent.
std::vector<SsgStep> random_steps(uint32_t seed, size_t count) {
    std::mt19937 random(seed);
    const auto below = [&](uint32_t n) { return uint32_t(random() % n); };
    std::vector<SsgStep> steps;
    std::chrono::nanoseconds now{0};
    while (steps.size() < count) {
        const std::chrono::nanoseconds gap[] = {std::chrono::nanoseconds(below(3000)),
                                                std::chrono::microseconds(below(20000))};
        now += gap[below(2)];
        if (below(3) == 0) {
            steps.push_back({now, Ssg::kRunTo, 0});
        } else if (below(40) == 0) {
            // Everything off, the chip run through two seconds of silence.
            steps.push_back({now, Ssg::kMixer, 0xBF});
            for (int i = 0; i < 120; ++i) steps.push_back({now += std::chrono::microseconds(17733), Ssg::kRunTo, 0});
        } else {
            steps.push_back({now, uint8_t(below(Ssg::kSoundRegisters)), uint8_t(random())});
        }
    }
    steps.push_back({now, Ssg::kRunTo, 0});
    return steps;
}

// The steps played in line, the samples made up to each point written.
void write_in_line(const std::vector<SsgStep>& steps, WavFile& wav) {
    Ssg chip;
    BoardOutput line;
    chip.set_listener(&line);
    std::vector<int16_t> samples(BoardOutput::kPendingCapacity);
    for (const SsgStep& step : steps) {
        chip.play(step);
        if (step.reg == Ssg::kRunTo) wav.write(samples.data(), line.take(samples.data(), samples.size()));
    }
}

TEST(WavThread, ItsFileIsTheOneWrittenInLineHoweverTheStepsAreHandedOver) {
    const test_support::ScratchDir dir("wav_thread");
    for (const uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<SsgStep> steps = random_steps(seed, 20000);
        const std::string in_line = (dir / "in_line.wav").string(), threaded = (dir / "threaded.wav").string();
        std::string error;
        {
            WavFile wav;
            ASSERT_TRUE(wav.open(in_line, Ssg::kSampleRate, error)) << error;
            write_in_line(steps, wav);
        }
        {
            WavFile wav;
            ASSERT_TRUE(wav.open(threaded, Ssg::kSampleRate, error)) << error;
            const Ssg chip;
            const BoardOutput line;
            WavThread thread(chip, line, wav);
            // Batches of one step to thousands, some handed over while the
            // thread still plays the one before.
            std::mt19937 random(seed);
            std::vector<SsgStep> batch;
            for (size_t at = 0; at < steps.size();) {
                const size_t n = std::min(steps.size() - at, size_t(1 + random() % 5000));
                batch.assign(steps.begin() + long(at), steps.begin() + long(at + n));
                thread.hand_over(batch);
                EXPECT_TRUE(batch.empty());
                at += n;
            }
            thread.finish();
            EXPECT_FALSE(thread.failed());
            wav.close();
            EXPECT_TRUE(wav.error().empty()) << wav.error();
        }
        const std::string expected = file_bytes(in_line);
        ASSERT_GT(expected.size(), size_t(30) * Ssg::kSampleRate * WavFile::kBytesPerSample) << "seed " << seed;
        EXPECT_TRUE(file_bytes(threaded) == expected) << "seed " << seed;
    }
}

TEST(WavThread, AFailedWriteEndsItsSoundAndIsSaid) {
    WavFile wav;
    std::string error;
    ASSERT_TRUE(wav.open("/dev/full", Ssg::kSampleRate, error)) << error;
    WavThread thread(Ssg(), BoardOutput(), wav);
    std::vector<SsgStep> steps = random_steps(4, 20000);
    thread.hand_over(steps);
    thread.finish();
    EXPECT_TRUE(thread.failed());
    EXPECT_NE(wav.error().find("No space left on device"), std::string::npos) << wav.error();
}

// Headless with a WAV file, the harness attached to the machine makes the
// sound on the thread: the file is the one an unattached harness writes
// retrace by retrace, and sound() stays empty.
TEST(WavThread, TheHarnessFileIsTheInLineOne) {
    const test_support::ScratchDir dir("wav_thread_harness");
    std::string files[2];
    for (const bool attached : {false, true}) {
        const std::string path = (dir / (attached ? "attached.wav" : "in_line.wav")).string();
        HostOptions options;
        options.headless = true;
        options.wav_path = path;
        {
            Harness harness(options);
            pc98::DosMachine m;
            if (attached) harness.attach(m);
            HeadlessMonitor monitor(harness);
            m.set_host(&monitor);
            // A falling tone on channel A with noise on B, a new period each retrace.
            const uint8_t setup[][2] = {{0x08, 0x0F}, {0x09, 0x0C}, {0x06, 0x05}, {0x07, 0xAE}};
            for (const auto& w : setup) {
                m.out(pc98::FmBoard::kAddressPort, w[0]);
                m.out(pc98::FmBoard::kDataPort, w[1]);
            }
            for (int64_t tick = 1; tick < 200; ++tick) {
                m.out(pc98::FmBoard::kAddressPort, 0x00);
                m.out(pc98::FmBoard::kDataPort, uint8_t(40 + tick));
                while (m.tick() < tick) m.idle();
                if (attached) {
                    EXPECT_TRUE(harness.sound().empty());
                }
            }
            harness.take_sound(m);
            EXPECT_FALSE(harness.close_outputs());
        }
        files[attached] = file_bytes(path);
    }
    ASSERT_GT(files[0].size(), size_t(150) * 851 * WavFile::kBytesPerSample);
    EXPECT_TRUE(files[1] == files[0]);
}

}  // namespace
