#include "machine/ssg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/fm_board.h"
#include "machine/machine.h"
#include "machine/retrace_clock.h"

namespace {

using pc98::Ssg;

constexpr int32_t kFull = Ssg::kDac[15];
constexpr size_t kSecond = Ssg::kSampleRate;
// Mixer values: every tone and noise off, the joystick port bits as the game sets them.
constexpr uint8_t kAllOff = 0xBF;
constexpr uint8_t kToneA = 0xBE, kNoiseA = 0xB7;

// The program's way: select the register at 188h, write it at 18Ah.
void ssg_write(pc98::Machine& m, uint8_t reg, uint8_t value) {
    m.out(pc98::FmBoard::kAddressPort, reg);
    m.out(pc98::FmBoard::kDataPort, value);
}

void set_tone(pc98::Machine& m, int ch, uint16_t tp) {
    ssg_write(m, uint8_t(ch * 2), uint8_t(tp & 0xFF));
    ssg_write(m, uint8_t(ch * 2 + 1), uint8_t(tp >> 8));
}

std::vector<int16_t> render(pc98::Machine& m, size_t n) {
    std::vector<int16_t> out(n);
    m.fm_board()->ssg().render(out.data(), n);
    return out;
}

// Crossings of half the full level, upward.
int rising_edges(const std::vector<int16_t>& s, int32_t full = kFull) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i) edges += (s[i - 1] < full / 2 && s[i] >= full / 2);
    return edges;
}

double mean_fraction(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += v;
    return sum / double(s.size()) / kFull;
}

TEST(Ssg, ToneFrequencyIsMasterClockOver64TP) {
    for (int tp : {28, 100, 0x123, 1000, 4095}) {
        pc98::Machine m;
        set_tone(m, 0, uint16_t(tp));
        ssg_write(m, 0x08, 0x0F);
        ssg_write(m, 0x07, kToneA);
        const double hz = double(Ssg::kMasterClock) / (64.0 * tp);
        EXPECT_NEAR(rising_edges(render(m, kSecond)), hz, 1.0) << "TP " << tp;
    }
}

TEST(Ssg, TonePeriodKeepsTwelveBits) {
    pc98::Machine m;
    set_tone(m, 1, 0xF0C8);  // the top nibble of register 03h is not part of the period
    ssg_write(m, 0x09, 0x0F);
    ssg_write(m, 0x07, 0xBD);
    EXPECT_NEAR(rising_edges(render(m, kSecond)), Ssg::kMasterClock / (64.0 * 0x0C8), 1.0);
}

TEST(Ssg, NoiseShiftsAtMasterClockOver64NP) {
    for (int np : {8, 16, 31}) {
        pc98::Machine m;
        ssg_write(m, 0x06, uint8_t(0xE0 | np));  // bits 5-7 are not part of the period
        ssg_write(m, 0x08, 0x0F);
        ssg_write(m, 0x07, kNoiseA);
        const auto s = render(m, kSecond);
        // The output can change only at a shift; a shift changes it half the time.
        const double shift_samples = 64.0 * np / Ssg::kMasterClock * Ssg::kSampleRate;
        int changes = 0;
        size_t run = 0, shortest = s.size();
        for (size_t i = 1; i < s.size(); ++i) {
            const bool change = (s[i - 1] >= kFull / 2) != (s[i] >= kFull / 2);
            if (change && run > 0) shortest = std::min(shortest, run);
            run = change ? 0 : run + 1;
            changes += change;
        }
        const double shifts = double(Ssg::kMasterClock) / (64.0 * np);
        EXPECT_NEAR(changes, shifts / 2, shifts * 0.05) << "NP " << np;
        EXPECT_GE(double(shortest) + 2, shift_samples) << "NP " << np;
        EXPECT_LE(double(shortest), shift_samples + 1) << "NP " << np;
    }
}

TEST(Ssg, NoiseIsTheSeventeenBitShiftRegister) {
    // NP 13: one shift every 64 * 13 master clocks = exactly 10 samples, so
    // every tenth sample is one output bit. The register x^17 + x^14 + 1
    // gives b[n + 17] = b[n] xor b[n + 3].
    pc98::Machine m;
    ssg_write(m, 0x06, 13);
    ssg_write(m, 0x08, 0x0F);
    ssg_write(m, 0x07, kNoiseA);
    const auto s = render(m, kSecond);
    std::vector<int> bits;
    for (size_t i = 5; i < s.size(); i += 10) bits.push_back(s[i] == kFull ? 1 : (s[i] == 0 ? 0 : -1));
    int ones = 0;
    for (size_t n = 0; n + 17 < bits.size(); ++n) {
        ASSERT_GE(bits[n], 0) << "bit " << n;
        ASSERT_EQ(bits[n + 17], bits[n] ^ bits[n + 3]) << "bit " << n;
        ones += bits[n];
    }
    EXPECT_NEAR(ones, double(bits.size()) / 2, double(bits.size()) * 0.05);
}

// The level sequence of each envelope shape, four ramps long: D falls
// 15 to 0, U rises 0 to 15, 0 and F hold 0 and 15.
struct ShapeCase {
    uint8_t shape;
    const char* ramps;
};
constexpr ShapeCase kShapes[] = {
    {0x00, "D000"}, {0x01, "D000"}, {0x02, "D000"}, {0x03, "D000"}, {0x04, "U000"}, {0x05, "U000"},
    {0x06, "U000"}, {0x07, "U000"}, {0x08, "DDDD"}, {0x09, "D000"}, {0x0A, "DUDU"}, {0x0B, "DFFF"},
    {0x0C, "UUUU"}, {0x0D, "UFFF"}, {0x0E, "UDUD"}, {0x0F, "U000"},
};

int level_of(int16_t sample) {
    for (int l = 0; l < 16; ++l)
        if (Ssg::kDac[size_t(l)] == sample) return l;
    return -1;
}

TEST(Ssg, EnvelopeShapesStepSixteenLevelsPerPattern) {
    // EP 13: one level lasts 64 * 13 master clocks = exactly 10 samples.
    constexpr uint16_t kEp = 13;
    constexpr size_t kLevelSamples = 10;
    for (const ShapeCase& c : kShapes) {
        pc98::Machine m;
        ssg_write(m, 0x0B, kEp);
        ssg_write(m, 0x0C, 0);
        ssg_write(m, 0x08, 0x10);  // follow the envelope
        ssg_write(m, 0x07, kAllOff);
        ssg_write(m, 0x0D, c.shape);
        const auto s = render(m, 4 * 16 * kLevelSamples);
        std::string want, got;
        for (const char* r = c.ramps; *r; ++r)
            for (int step = 0; step < 16; ++step) {
                const int l = *r == 'D' ? 15 - step : *r == 'U' ? step : *r == 'F' ? 15 : 0;
                want += char('a' + l);
            }
        for (size_t i = 0; i < s.size(); i += kLevelSamples) {
            const int l = level_of(s[i]);
            for (size_t j = i; j < i + kLevelSamples; ++j) ASSERT_EQ(s[j], s[i]) << "sample " << j;
            got += char('a' + l);
        }
        EXPECT_EQ(got, want) << "shape " << int(c.shape);
    }
}

TEST(Ssg, EnvelopePatternLastsMasterClockOver1024EP) {
    pc98::Machine m;
    ssg_write(m, 0x0B, 0x34);
    ssg_write(m, 0x0C, 0x01);  // EP 134h
    ssg_write(m, 0x08, 0x10);
    ssg_write(m, 0x07, kAllOff);
    ssg_write(m, 0x0D, 0x0C);  // rising saw: one jump down per pattern
    const auto s = render(m, kSecond);
    int patterns = 0;
    for (size_t i = 1; i < s.size(); ++i) patterns += s[i] < s[i - 1] - kFull / 2;
    EXPECT_NEAR(patterns, Ssg::kMasterClock / (1024.0 * 0x134), 1.0);
}

// Each channel's mixer bits: tone (TP 100) and noise on or off, the other
// channels silent; the share of the time the channel is at its level.
TEST(Ssg, MixerBitsGateToneAndNoisePerChannel) {
    struct MixCase {
        bool tone, noise;
        double high;  // share of samples at the level
    };
    constexpr MixCase kCases[] = {{false, false, 1.0}, {true, false, 0.5}, {false, true, 0.5}, {true, true, 0.25}};
    for (int ch = 0; ch < 3; ++ch)
        for (const MixCase& c : kCases) {
            pc98::Machine m;
            for (int other = 0; other < 3; ++other) set_tone(m, other, 100);
            ssg_write(m, 0x06, 16);
            ssg_write(m, uint8_t(0x08 + ch), 0x0F);
            uint8_t mixer = kAllOff;
            if (c.tone) mixer = uint8_t(mixer & ~(0x01 << ch));
            if (c.noise) mixer = uint8_t(mixer & ~(0x08 << ch));
            ssg_write(m, 0x07, mixer);
            const auto s = render(m, kSecond);
            EXPECT_NEAR(mean_fraction(s), c.high, 0.03)
                << "channel " << ch << " tone " << c.tone << " noise " << c.noise;
            if (c.tone && !c.noise) {
                EXPECT_NEAR(rising_edges(s), 624, 1);
            }
        }
}

TEST(Ssg, AmplitudeLevelsFollowTheLogarithmicDac) {
    for (int level = 0; level < 16; ++level) {
        pc98::Machine m;
        ssg_write(m, 0x07, kAllOff);                // every channel at its level all the time
        ssg_write(m, 0x09, uint8_t(0xE0 | level));  // bits 5-7 are not part of the level
        const auto s = render(m, 100);
        for (int16_t v : s) ASSERT_EQ(v, Ssg::kDac[size_t(level)]) << "level " << level;
    }
    // About 3 dB a step.
    for (size_t l = 2; l < 16; ++l)
        EXPECT_NEAR(20 * std::log10(double(Ssg::kDac[l]) / Ssg::kDac[l - 1]), 3.0, 0.1) << "level " << l;
    // Three channels at full level mixed stay within 16 bits.
    pc98::Machine m;
    ssg_write(m, 0x07, kAllOff);
    for (uint8_t r = 0x08; r <= 0x0A; ++r) ssg_write(m, r, 0x0F);
    EXPECT_EQ(render(m, 1)[0], 3 * kFull);
}

// Writes made at a machine time change the samples from that time on; the
// same writes at the same times give the same samples.
std::vector<int16_t> timed_run(Ssg::Duration* write_time = nullptr) {
    pc98::Machine m;
    pc98::SsgSampler raw;
    m.fm_board()->ssg().set_listener(&raw);
    set_tone(m, 2, 57);
    ssg_write(m, 0x06, 5);
    ssg_write(m, 0x0A, 0x0F);
    ssg_write(m, 0x07, 0x9B);              // tone and noise on channel C
    for (int i = 0; i < 5; ++i) m.idle();  // to the start of retrace 2
    const auto at = m.clock().now();
    if (write_time) *write_time = at;
    ssg_write(m, 0x0A, 0x00);
    ssg_write(m, 0x08, 0x0F);
    ssg_write(m, 0x07, kAllOff);
    for (int i = 0; i < 4; ++i) m.idle();
    m.fm_board()->ssg().advance_to(m.clock().now());
    return raw.samples;
}

TEST(Ssg, RegisterWritesTakeEffectAtTheirMachineTime) {
    Ssg::Duration at{};
    const auto s = timed_run(&at);
    const int64_t units = Ssg::units_at(at);
    const size_t before = size_t(units / Ssg::kUnitsPerSample);  // samples wholly before the write
    ASSERT_GT(before, 1000u);
    ASSERT_GT(s.size(), before + 100);
    const auto end = pc98::RetraceClock::kFrame * 4 + pc98::RetraceClock::kActive;  // retrace 4 starts
    EXPECT_EQ(s.size(), size_t(Ssg::units_at(end) / Ssg::kUnitsPerSample));
    int changes_before = 0;
    for (size_t i = 1; i < before; ++i) changes_before += s[i] != s[i - 1];
    EXPECT_GT(changes_before, 50);  // tone and noise sounding
    // The sample the write falls in mixes both; every later one is channel A's constant level.
    for (size_t i = before + 1; i < s.size(); ++i) ASSERT_EQ(s[i], kFull) << "sample " << i;
    EXPECT_EQ(timed_run(), s);
}

TEST(Ssg, EnvelopeShapeWriteRestarts) {
    pc98::Machine m;
    ssg_write(m, 0x0B, 13);
    ssg_write(m, 0x08, 0x10);
    ssg_write(m, 0x07, kAllOff);
    ssg_write(m, 0x0D, 0x0D);  // rise, then hold 15
    auto s = render(m, 400);
    EXPECT_EQ(s.back(), kFull);
    ssg_write(m, 0x0D, 0x0D);  // the same shape again: from 0 once more
    s = render(m, 20);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), Ssg::kDac[1]);
}

// With nobody listening the chip makes no samples, but keeps its registers:
// the joystick port reads as before.
TEST(Ssg, UnheardChipKeepsItsRegistersAndMakesNoSamples) {
    pc98::Machine m;
    pc98::SsgSampler raw;
    m.fm_board()->ssg().set_listener(&raw);
    m.fm_board()->ssg().set_rendering(false);
    set_tone(m, 0, 100);
    ssg_write(m, 0x08, 0x0F);
    ssg_write(m, 0x07, kToneA);
    for (int i = 0; i < 6; ++i) m.idle();
    m.fm_board()->ssg().advance_to(m.clock().now());
    EXPECT_TRUE(raw.samples.empty());
    EXPECT_EQ(m.fm_board()->output().pending(), 0u);
    m.out(pc98::FmBoard::kAddressPort, 0x07);
    EXPECT_EQ(m.in(pc98::FmBoard::kDataPort), kToneA);
}

}  // namespace
