#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/fm_board.h"
#include "machine/machine.h"
#include "machine/retrace_clock.h"
#include "machine/ssg.h"
#include "sound/sound_data.h"

namespace {

using pc98::FmBoard;

constexpr double kFrameSeconds = 0.017724211;

// A fresh machine with the FM board's I/O ports set up as the joystick
// code leaves them (07h bit 7 set, bit 6 clear), then the driver; the
// chip's raw levels are heard.
class Sound : public testing::Test {
protected:
    void SetUp() override {
        m.fm_board()->ssg().set_listener(&raw);
        m.out(FmBoard::kAddressPort, 0x07);
        const uint8_t mixer = m.in(FmBoard::kDataPort);
        m.out(FmBoard::kDataPort, uint8_t((mixer & 0x3F) | 0x80));
        sound_init();
    }

    // `n` frames of the driver, one a retrace; the samples they made.
    std::vector<int16_t> frames(int n) {
        raw.samples.clear();
        for (int i = 0; i < n; ++i) {
            sound_frame();
            m.idle();
            m.idle();
            m.fm_board()->ssg().advance_to(m.clock().now());
        }
        return raw.samples;
    }

    pc98::Machine m;
    pc98::SsgSampler raw;
};

int16_t peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    return *std::max_element(s.begin() + long(from), s.begin() + long(std::min(to, s.size())));
}

// Rises from silence per second: the frequency of one square-wave channel
// sounding alone, whatever its level does.
double pitch(const std::vector<int16_t>& s) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i) edges += s[i - 1] == 0 && s[i] > 0;
    return edges * double(pc98::Ssg::kSampleRate) / double(s.size());
}

std::vector<int16_t> slice(const std::vector<int16_t>& s, double from_frame, double to_frame) {
    const auto at = [&](double f) { return std::min(s.size(), size_t(f * kFrameSeconds * 48000)); };
    return std::vector<int16_t>(s.begin() + long(at(from_frame)), s.begin() + long(at(to_frame)));
}

bool silent(const std::vector<int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

TEST_F(Sound, EnginePitchRisesWithSpeedAndThrottle) {
    double previous = 0;
    // Standing 55 Hz, top speed 220 Hz.
    const struct {
        int16_t speed;
        double low, high;
    } kSpeeds[] = {{0, 52, 58}, {16, 0, 1e9}, {32, 0, 1e9}, {48, 0, 1e9}, {SOUND_TOP_SPEED, 212, 228}};
    for (const auto& [speed, low, high] : kSpeeds) {
        sound_engine(speed, false);
        const double hz = pitch(frames(57));
        EXPECT_GT(hz, previous) << "speed " << speed;
        previous = hz;
        EXPECT_GE(hz, low) << "speed " << speed;
        EXPECT_LE(hz, high) << "speed " << speed;
    }
    sound_engine(32, false);
    const double coasting = pitch(frames(57));
    sound_engine(32, true);
    EXPECT_GT(pitch(frames(57)), coasting * 1.03);
}

TEST_F(Sound, TheJoysticksKeepWorking) {
    sound_engine(40, true);
    sound_tyres(true);
    sound_tune_start(TUNE_TITLE);
    frames(30);
    m.out(FmBoard::kAddressPort, 0x07);
    EXPECT_EQ(m.in(FmBoard::kDataPort)&0xC0, 0x80);  // port A in, port B out
    m.fm_board()->set_stick(1, FmBoard::kRight | FmBoard::kTrigger2);
    m.out(FmBoard::kAddressPort, 0x0F);
    m.out(FmBoard::kDataPort, 0xC0);
    m.out(FmBoard::kAddressPort, 0x0E);
    EXPECT_EQ(~m.in(FmBoard::kDataPort)&0x3F, FmBoard::kRight | FmBoard::kTrigger2);
}

TEST_F(Sound, WallHitIsLouderFasterAndFalls) {
    sound_effect(EFFECT_WALL, 8);
    const auto soft = frames(30);
    sound_effect(EFFECT_WALL, 60);
    const auto hard = frames(30);
    const size_t frame = 851;
    EXPECT_GT(peak(hard, 0, frame), peak(soft, 0, frame));
    EXPECT_GT(peak(hard, 0, frame), 2 * peak(hard, 10 * frame, 11 * frame));
    EXPECT_TRUE(silent(slice(hard, 20, 30)));
}

// Every effect sounds at once, then ends, leaving its channel silent.
TEST_F(Sound, EveryEffectSoundsAndEnds) {
    for (int e = 0; e < EFFECT_COUNT; ++e) {
        sound_init();
        sound_effect(SoundEffect(e), SOUND_TOP_SPEED);
        const auto s = frames(150);
        EXPECT_FALSE(silent(slice(s, 0, 2))) << "effect " << e;
        const Effect& fx = EFFECT_TABLE[e];
        int length = 0;
        for (int i = 0; i < fx.steps; ++i) length += fx.step[i].frames;
        EXPECT_LT(length, 140) << "effect " << e;
        EXPECT_TRUE(silent(slice(s, length + 1, 150))) << "effect " << e;
    }
}

TEST_F(Sound, SignalsRiseAndFallAsTheyMean) {
    const auto pitch_of = [&](SoundEffect e, double from, double to) {
        sound_init();
        sound_effect(e);
        return pitch(slice(frames(60), from, to));
    };
    EXPECT_GT(pitch_of(EFFECT_START_GREEN, 0, 10), 1.9 * pitch_of(EFFECT_START_RED, 0, 10));
    EXPECT_GT(pitch_of(EFFECT_MENU_CONFIRM, 4, 10), pitch_of(EFFECT_MENU_CONFIRM, 0, 3) * 1.2);
    EXPECT_LT(pitch_of(EFFECT_MENU_CANCEL, 4, 10), pitch_of(EFFECT_MENU_CANCEL, 0, 3) / 1.2);
    EXPECT_GT(pitch_of(EFFECT_LAP, 9, 17), pitch_of(EFFECT_LAP, 0, 4) * 1.3);
}

int voice_frames(const Tune& t, int v) {
    int ticks = 0;
    for (const uint8_t* p = t.voice[v].seq; p[0] != SEQ_LOOP; p += 2) ticks += p[1];
    return ticks * t.frames_per_tick;
}

TEST_F(Sound, TitleTuneIsShortAndLoopsInStep) {
    const Tune& t = TUNE_TABLE[TUNE_TITLE];
    const int length = voice_frames(t, 0);
    EXPECT_EQ(voice_frames(t, 1), length);
    EXPECT_EQ(voice_frames(t, 2), length);
    EXPECT_LT(length * kFrameSeconds, 30.0);
    // Played twice over, the registers repeat frame by frame.
    sound_tune_start(TUNE_TITLE);
    std::vector<std::vector<uint8_t>> regs;
    for (int f = 0; f < 2 * length; ++f) {
        frames(1);
        std::vector<uint8_t> r;
        for (uint8_t n = 0; n < 0x0E; ++n) r.push_back(m.fm_board()->reg(n));
        regs.push_back(r);
    }
    for (int f = 0; f < length; ++f) ASSERT_EQ(regs[size_t(f)], regs[size_t(f + length)]) << "frame " << f;
    // All three voices sound.
    for (uint8_t level_reg = 0x08; level_reg <= 0x0A; ++level_reg)
        EXPECT_TRUE(std::any_of(regs.begin(), regs.end(), [&](const auto& r) { return r[level_reg] != 0; }));
}

TEST_F(Sound, SilenceIsImmediateAndStays) {
    sound_tune_start(TUNE_TITLE);
    sound_engine(30, true);
    sound_tyres(true);
    sound_effect(EFFECT_RECORD);
    frames(20);
    sound_silence();  // at the start of this retrace
    const auto after = frames(60);
    // The sample the silence falls in mixes; all later ones are 0.
    EXPECT_TRUE(silent(std::vector<int16_t>(after.begin() + 1, after.end())));
}

TEST_F(Sound, TheTunePlayingGoesOnWhenAskedAgain) {
    const auto registers = [&] {
        std::vector<uint8_t> r;
        for (uint8_t n = 0; n < pc98::Ssg::kSoundRegisters; ++n) r.push_back(m.fm_board()->reg(n));
        return r;
    };
    sound_tune_start(TUNE_TITLE);
    frames(100);
    std::vector<std::vector<uint8_t>> straight;
    for (int f = 0; f < 40; ++f) {
        frames(1);
        straight.push_back(registers());
    }
    sound_init();
    sound_tune_start(TUNE_TITLE);
    frames(100);
    sound_tune_start(TUNE_TITLE);
    for (int f = 0; f < 40; ++f) {
        frames(1);
        ASSERT_EQ(registers(), straight[size_t(f)]) << "frame " << f;
    }
}

// Without the FM board the ports read FFh (an open bus): the driver writes
// nothing and never waits for the board.
TEST(SoundWithoutBoard, EveryCallReturns) {
    pc98::MachineConfig config;
    config.joystick = pc98::JoystickHardware::None;
    pc98::Machine bare(config);
    sound_init();
    sound_tune_start(TUNE_TITLE);
    sound_engine(40, true);
    sound_effect(EFFECT_WALL, 40);
    for (int f = 0; f < 10; ++f) sound_frame();
    sound_silence();
    EXPECT_EQ(bare.fm_board(), nullptr);
}

TEST_F(Sound, TuneStopsOnAsk) {
    sound_tune_start(TUNE_TITLE);
    EXPECT_FALSE(silent(frames(60)));
    sound_tune_stop();
    frames(1);
    EXPECT_TRUE(silent(frames(30)));
}

}  // namespace
