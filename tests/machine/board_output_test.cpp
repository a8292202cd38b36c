// The FM board's output stage on the SSG's output: an offset decays, the
// response at 20 Hz, 1 kHz and 10 kHz, how little of a square wave's
// harmonics above 24 kHz folds back into the 48 kHz samples, and the samples
// made in spans equal to those made one by one.
#include "machine/board_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "machine/ssg.h"

namespace {

using pc98::BoardOutput;
using pc98::Ssg;

constexpr uint8_t kAllOff = 0xBF, kToneA = 0xBE;
constexpr double kRate = Ssg::kSampleRate;
// A square wave's period in samples is 10/13 of its tone period TP: 13
// periods of any tone last exactly 10 TP samples.
constexpr int kPeriodsPerRun = 13;

// The chip alone on the board's output stage.
struct Board {
    Ssg ssg;
    BoardOutput line;
    std::chrono::nanoseconds now{0};

    explicit Board(BoardOutput::Path path = BoardOutput::Path::spans) : line(path) { ssg.set_listener(&line); }

    void write(uint8_t reg, uint8_t value) { ssg.write(reg, value, now); }
    void tone_a(uint16_t tp, uint8_t level) {
        write(0x00, uint8_t(tp & 0xFF));
        write(0x01, uint8_t(tp >> 8));
        write(0x08, level);
        write(0x07, kToneA);
    }
    // The next `n` samples of the line.
    std::vector<int16_t> samples(size_t n) {
        std::vector<int16_t> out;
        while (out.size() < n) {
            now += std::chrono::milliseconds(10);
            ssg.advance_to(now);
            const size_t at = out.size();
            out.resize(at + line.pending());
            line.take(out.data() + at, out.size() - at);
        }
        out.resize(n);
        return out;
    }
};

size_t ms(double m) { return size_t(m * kRate / 1000); }

// The DFT of s at bin k of its length (an exact number of the tone's periods).
double bin_power(const std::vector<int16_t>& s, size_t k) {
    std::complex<double> sum = 0;
    const double w = -2 * std::numbers::pi * double(k) / double(s.size());
    for (size_t i = 0; i < s.size(); ++i) sum += double(s[i]) * std::polar(1.0, w * double(i));
    return std::norm(sum);
}

// The amplitude of the component at bin k.
double amplitude(const std::vector<int16_t>& s, size_t k) { return 2 * std::sqrt(bin_power(s, k)) / double(s.size()); }

// Power in the bins that are no harmonic of the tone at bin `fundamental`
// (offset left out), over the power of its harmonics, in dB.
double folded_db(const std::vector<int16_t>& s, size_t fundamental) {
    double harmonics = 0, folded = 0;
    for (size_t k = 1; k < s.size() / 2; ++k) (k % fundamental == 0 ? harmonics : folded) += bin_power(s, k);
    return 10 * std::log10(folded / harmonics);
}

TEST(BoardOutput, AnOffsetDecaysToNothing) {
    Board b;
    b.write(0x07, kAllOff);  // a channel with tone and noise off stands at its level
    b.write(0x08, 0x0F);
    const std::vector<int16_t> on = b.samples(ms(500));
    const int16_t top = *std::max_element(on.begin(), on.end());
    const double step = Ssg::kDac[15] * BoardOutput::kLineGain;
    EXPECT_NEAR(top, step, step * 0.1);           // the band-limited step overshoots a little
    EXPECT_LT(std::abs(on[ms(50)]), top * 0.06);  // a time constant of about 10 ms
    EXPECT_LT(std::abs(on[ms(100)]), top * 0.003);
    EXPECT_TRUE(std::all_of(on.begin() + long(ms(300)), on.end(), [](int16_t v) { return v == 0; }));
    // And back: the step down decays the same way.
    b.write(0x08, 0x00);
    const std::vector<int16_t> off = b.samples(ms(500));
    EXPECT_NEAR(*std::min_element(off.begin(), off.end()), -step, step * 0.1);
    EXPECT_TRUE(std::all_of(off.begin() + long(ms(300)), off.end(), [](int16_t v) { return v == 0; }));
}

// The fundamental of a square wave on the line against the ideal square's
// (2/pi of its height), both through the line amplifier.
TEST(BoardOutput, ResponseAtTwentyHertzOneKilohertzAndTenKilohertz) {
    const struct {
        uint16_t tp;  // 20.0 Hz, 1006.5 Hz, 10.4 kHz
        double low_db, high_db;
    } kCases[] = {{3120, -2.6, -1.2}, {62, -0.2, 0.2}, {6, -6.0, -3.5}};
    for (const auto& c : kCases) {
        Board b;
        b.tone_a(c.tp, 0x0F);
        b.samples(ms(500));  // settled
        const size_t run = size_t(10) * c.tp;
        const std::vector<int16_t> s = b.samples(run * std::max<size_t>(1, 20000 / run));
        const size_t fundamental = s.size() / run * kPeriodsPerRun;
        const double ideal = 2 / std::numbers::pi * Ssg::kDac[15] * BoardOutput::kLineGain;
        const double response = 20 * std::log10(amplitude(s, fundamental) / ideal);
        EXPECT_GE(response, c.low_db) << "TP " << c.tp;
        EXPECT_LE(response, c.high_db) << "TP " << c.tp;
    }
}

// A6 (1,783 Hz, the confirm chirp's) and the engine at top speed (220 Hz):
// what folds back stays 60 dB under the harmonics. The chip's raw levels
// averaged per sample, as the line had them without the stage, fold back
// 25 dB or more of it.
TEST(BoardOutput, FoldedHarmonicsStaySixtyDecibelsDown) {
    for (uint16_t tp : {uint16_t(35), uint16_t(284)}) {
        Board b;
        b.tone_a(tp, 0x0D);
        b.samples(ms(300));
        const size_t run = size_t(10) * tp;
        const std::vector<int16_t> s = b.samples(run * std::max<size_t>(1, 3000 / run));
        EXPECT_LT(folded_db(s, s.size() / run * kPeriodsPerRun), -60.0) << "TP " << tp;

        Ssg raw;
        raw.write(0x00, uint8_t(tp & 0xFF), {});
        raw.write(0x01, uint8_t(tp >> 8), {});
        raw.write(0x08, 0x0D, {});
        raw.write(0x07, kToneA, {});
        std::vector<int16_t> r(s.size() + ms(100));
        raw.render(r.data(), r.size());
        r.erase(r.begin(), r.begin() + long(ms(100)));
        EXPECT_GT(folded_db(r, r.size() / run * kPeriodsPerRun), -35.0) << "TP " << tp;
    }
}

// Random register writes at random times, as a seeded generator gives them:
// tones, noise and envelopes of every setting, channels falling silent and
// standing still long enough for the line to settle, and stretches longer
// than the pending samples hold between takes of every size. The spans
// give every sample the one-by-one path gives.
TEST(BoardOutput, SamplesMadeInSpansEqualThoseMadeOneByOne) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        Board spans, one_by_one(BoardOutput::Path::sample_by_sample);
        std::vector<int16_t> a(BoardOutput::kPendingCapacity), b(BoardOutput::kPendingCapacity);
        size_t compared = 0;
        for (int event = 0; event < 2000; ++event) {
            uint8_t reg = uint8_t(below(Ssg::kSoundRegisters)), value = uint8_t(random());
            if (below(4) == 0) {
                // Silence: everything off, or the channel's level at 0.
                reg = below(2) ? Ssg::kMixer : uint8_t(Ssg::kLevelA + below(3));
                value = reg == Ssg::kMixer ? kAllOff : 0;
            }
            spans.write(reg, value);
            one_by_one.write(reg, value);
            // From a few units to past the pending ring's 1.4 s.
            const std::chrono::nanoseconds step[] = {
                std::chrono::nanoseconds(below(5000)), std::chrono::microseconds(below(20000)),
                std::chrono::milliseconds(below(200)), std::chrono::milliseconds(1000 + below(1000))};
            const std::chrono::nanoseconds gap = step[below(16) == 0 ? 3 : below(3)];
            spans.now += gap;
            one_by_one.now += gap;
            spans.ssg.advance_to(spans.now);
            one_by_one.ssg.advance_to(one_by_one.now);
            if (below(3) != 0) continue;
            const size_t max = below(2) ? a.size() : below(3000);
            const size_t n = spans.line.take(a.data(), max);
            ASSERT_EQ(one_by_one.line.take(b.data(), max), n) << "seed " << seed << ", event " << event;
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(a[i], b[i]) << "seed " << seed << ", event " << event << ", sample " << i;
            compared += n;
        }
        EXPECT_GT(compared, size_t(100) * Ssg::kSampleRate) << "seed " << seed;
    }
}

}  // namespace
