#include "host/common/audio_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int64_t kTarget = 960, kMost = 2400;
constexpr int32_t kUnity = int32_t(AudioPacer::kOne);
// The machine's frame: 48000 / 56.42 samples.
constexpr double kFrameSamples = 48000.0 / 56.42;

// A host device consuming `rate` times the machine's 48 kHz; the machine
// hands over a frame's samples per retrace, `late` frames at once now and then.
struct QueueRun {
    int64_t lowest = INT64_MAX, highest = 0;
    int64_t in = 0, out = 0;
    int dry = 0;          // blocks that found the queue empty after the start
    int64_t fastest = 0;  // the largest resampling step, 1/65536 steps
};

QueueRun simulate(double rate, int frames, int late_every = 0, int late = 0) {
    AudioPacer pacer(kTarget, kMost);
    QueueRun r;
    double queue = 0, made = 0;
    std::vector<int16_t> out;
    int waiting = 0;
    for (int f = 0; f < frames; ++f) {
        queue = std::max(0.0, queue - kFrameSamples * rate);
        ++waiting;
        if (late_every && f % late_every >= late_every - late) continue;  // the machine is late: nothing comes
        // The frames it owes come one retrace after another, without waiting.
        for (; waiting > 0; --waiting) {
            const double before = made;
            made += kFrameSamples;
            std::vector<int16_t> in(size_t(int64_t(made) - int64_t(before)), 1000);
            if (f > 0 && queue < 1) ++r.dry;
            out.clear();
            pacer.pace(in, int64_t(queue), kUnity, out);
            queue += double(out.size());
            r.in += int64_t(in.size());
            r.out += int64_t(out.size());
            r.fastest = std::max(r.fastest, pacer.last_step());
            if (f > 100) r.highest = std::max(r.highest, int64_t(queue));
        }
        if (f > 100) r.lowest = std::min(r.lowest, int64_t(queue));
    }
    return r;
}

TEST(AudioPacer, KeepsTheQueueLevelWhenTheHostClockDrifts) {
    for (double rate : {0.985, 0.999, 1.0, 1.001, 1.015}) {
        const QueueRun r = simulate(rate, 20000);
        EXPECT_EQ(r.dry, 0) << "rate " << rate;
        EXPECT_GT(r.lowest, kTarget / 2) << "rate " << rate;
        EXPECT_LE(r.highest, kMost) << "rate " << rate;
        // Nothing dropped or repeated: the output is the input, resampled by
        // the drift.
        EXPECT_NEAR(double(r.out) / double(r.in), rate, 0.001) << "rate " << rate;
    }
}

TEST(AudioPacer, AFrameLateLosesNothing) {
    const QueueRun r = simulate(1.0, 20000, 50, 1);
    EXPECT_EQ(r.dry, 0);
    EXPECT_LE(r.highest, kMost);
    EXPECT_NEAR(double(r.out) / double(r.in), 1.0, 0.001);
}

TEST(AudioPacer, ALongStallKeepsTheLatencyBoundedAndThePitch) {
    // Late every 200 frames, by one frame up to six (106 ms): the queue runs
    // dry at most once each time, the frames that come at once do not pile
    // up past the most, and none is played faster than the 2% correction.
    for (int late = 1; late <= 6; ++late) {
        const QueueRun r = simulate(1.0, 20000, 200, late);
        EXPECT_LE(r.dry, 20000 / 200) << late;
        EXPECT_LE(r.highest, kMost) << late;
        EXPECT_LE(r.fastest, AudioPacer::kOne + AudioPacer::kOne / 50) << late << " frames late";
    }
}

TEST(AudioPacer, BlocksJoinWithoutSteps) {
    // A slow sine cut into frame-sized blocks comes out as a smooth sine.
    AudioPacer pacer(kTarget, kMost);
    std::vector<int16_t> out;
    int64_t t = 0;
    for (int f = 0; f < 200; ++f) {
        std::vector<int16_t> in(851);
        for (int16_t& s : in) s = int16_t(std::lround(10000 * std::sin(double(t++) * 2 * M_PI * 440 / 48000)));
        const size_t before = out.size();
        pacer.pace(in, f == 0 ? 0 : kTarget + (f % 7) * 50, kUnity, out);
        ASSERT_LE(out.size() - before, 851u + size_t(f == 0 ? kTarget : 0) + 5);
    }
    const double most_step = 10000 * 2 * M_PI * 440 / 48000 * 1.01 + 2;
    for (size_t i = size_t(kTarget) + 1; i < out.size(); ++i)
        ASSERT_LE(std::abs(out[i] - out[i - 1]), most_step) << "sample " << i;
}

TEST(AudioPacer, GainScalesAndMuteIsSilence) {
    for (int32_t gain : {0, kUnity / 4, kUnity}) {
        AudioPacer pacer(kTarget, kMost);
        std::vector<int16_t> out;
        pacer.pace(std::vector<int16_t>(851, 8000), 0, gain, out);
        pacer.pace(std::vector<int16_t>(851, 8000), kTarget, gain, out);
        for (size_t i = size_t(kTarget) + 2; i < out.size(); ++i)
            ASSERT_EQ(out[i], 8000 * int64_t(gain) / kUnity) << "gain " << gain << " sample " << i;
    }
}

// A steady level played, then muted (the queue faded out at once), played
// muted, unmuted, paused (faded out again), and going on after the queue
// ran dry: no sample steps by more than the level over the ramp.
TEST(AudioPacer, MuteUnmutePauseAndResumeRampWithoutASharpStep) {
    constexpr int16_t kLevel = 20000;
    const std::vector<int16_t> block(851, kLevel);
    const int64_t bound = kLevel / AudioPacer::kRampSamples + 2;
    AudioPacer pacer(kTarget, kMost);
    std::vector<int16_t> heard;  // what the device plays, in order
    std::vector<int16_t> out;
    const auto play = [&](int32_t gain, int64_t queued, int blocks) {
        for (int i = 0; i < blocks; ++i) {
            out.clear();
            pacer.pace(block, queued, gain, out);
            heard.insert(heard.end(), out.begin(), out.end());
        }
    };
    const auto stop = [&](int64_t queued) {
        // The device had played all but `queued` of what it was given.
        heard.resize(heard.size() - size_t(queued));
        out.clear();
        pacer.fade_out(queued, out);
        ASSERT_EQ(out.size(), size_t(AudioPacer::kRampSamples));
        EXPECT_EQ(out.front(), kLevel);
        EXPECT_LE(out.back(), bound);
        heard.insert(heard.end(), out.begin(), out.end());
    };
    play(kUnity, kTarget, 5);
    const size_t steady = heard.size() - 100;
    stop(kTarget);  // mute
    play(0, kTarget, 3);
    play(kUnity, kTarget, 3);  // unmute
    EXPECT_EQ(heard.back(), kLevel);
    stop(kTarget + 300);                // pause
    heard.insert(heard.end(), 500, 0);  // the queue runs dry
    play(kUnity, 0, 1);                 // going on
    play(kUnity, kTarget, 2);
    EXPECT_EQ(heard.back(), kLevel);
    for (size_t i = steady; i < heard.size(); ++i)
        ASSERT_LE(std::abs(heard[i] - heard[i - 1]), bound) << "sample " << i;
}

// A new volume is reached over the ramp, not at once.
TEST(AudioPacer, ANewGainIsReachedOverTheRamp) {
    AudioPacer pacer(kTarget, kMost);
    std::vector<int16_t> out;
    pacer.pace(std::vector<int16_t>(851, 8000), 0, kUnity / 4, out);
    out.clear();
    pacer.pace(std::vector<int16_t>(851, 8000), kTarget, kUnity, out);
    EXPECT_LT(out[AudioPacer::kRampSamples / 2], 8000 - 1000);
    EXPECT_GT(out[AudioPacer::kRampSamples / 2], 8000 / 4 + 1000);
    EXPECT_EQ(out[AudioPacer::kRampSamples + 1], 8000);
}

}  // namespace
