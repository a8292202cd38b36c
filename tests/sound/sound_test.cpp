#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "dos/dos_machine.h"
#include "machine/board_output.h"
#include "machine/fm_board.h"
#include "machine/machine.h"
#include "machine/retrace_clock.h"
#include "machine/ssg.h"
#include "shell/game_reset.h"
#include "sound/sound_data.h"

namespace {

using pc98::FmBoard;
using pc98::Ssg;

constexpr double kFrameSeconds = 0.017724211;
constexpr uint8_t kNoiseOffA = 0x08;  // register 07h

// A fresh machine with the FM board's I/O ports set up as the joystick
// code leaves them (07h bit 7 set, bit 6 clear), then the driver; the
// chip's raw levels are heard.
class Sound : public testing::Test {
protected:
    void SetUp() override {
        game_reset();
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

    uint8_t reg(uint8_t n) { return m.fm_board()->reg(n); }
    std::vector<uint8_t> registers() {
        std::vector<uint8_t> r;
        for (uint8_t n = 0; n < Ssg::kSoundRegisters; ++n) r.push_back(reg(n));
        return r;
    }
    // Channel c's tone in Hz as its period register gives it.
    double tone_hz(int c) {
        const int tp = reg(uint8_t(2 * c)) | (reg(uint8_t(2 * c + 1)) & 0x0F) << 8;
        return double(Ssg::kMasterClock) / (64.0 * tp);
    }
    uint8_t level(int c) { return reg(uint8_t(Ssg::kLevelA + c)) & 0x0F; }

    // The engine held `n` frames: its mean pitch and level on channel A.
    struct Heard {
        double hz;
        double level;
    };
    Heard engine(const EngineSound& car, int n = 57) {
        for (int i = 0; i < SOUND_RELEASE_FRAMES; ++i) {
            sound_engines(car, nullptr);
            frames(1);
        }
        double hz = 0, lv = 0;
        for (int i = 0; i < n; ++i) {
            sound_engines(car, nullptr);
            frames(1);
            hz += tone_hz(0);
            lv += level(0);
        }
        return {hz / n, lv / n};
    }

    pc98::DosMachine m;
    pc98::SsgSampler raw;
};

EngineSound car(int16_t speed, EngineLoad load = LOAD_THROTTLE, uint16_t distance = 0) {
    EngineSound e;
    e.speed = speed;
    e.load = load;
    e.distance = distance;
    return e;
}

// Rises from silence per second: the frequency of one square-wave channel
// sounding alone, whatever its level does.
double pitch(const std::vector<int16_t>& s) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i) edges += s[i - 1] == 0 && s[i] > 0;
    return edges * double(Ssg::kSampleRate) / double(s.size());
}

std::vector<int16_t> slice(const std::vector<int16_t>& s, double from_frame, double to_frame) {
    const auto at = [&](double f) { return std::min(s.size(), size_t(f * kFrameSeconds * 48000)); };
    return std::vector<int16_t>(s.begin() + long(at(from_frame)), s.begin() + long(at(to_frame)));
}

bool silent(const std::vector<int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

TEST_F(Sound, EnginePitchRisesWithSpeed) {
    // Standing 55 Hz, top speed 220 Hz (rolling, without the throttle's lift).
    const struct {
        int16_t speed;
        double low, high;
    } kSpeeds[] = {{0, 52, 58}, {16, 0, 1e9}, {32, 0, 1e9}, {48, 0, 1e9}, {SOUND_TOP_SPEED, 212, 228}};
    double previous = 0;
    for (const auto& [speed, low, high] : kSpeeds) {
        const double hz = engine(car(speed, LOAD_COAST)).hz;
        EXPECT_GT(hz, previous * 1.1) << "speed " << speed;
        previous = hz;
        EXPECT_GE(hz, low) << "speed " << speed;
        EXPECT_LE(hz, high) << "speed " << speed;
    }
    // A rebounding car runs backwards at the same revs.
    EXPECT_NEAR(engine(car(-32, LOAD_COAST)).hz, engine(car(32, LOAD_COAST)).hz, 3);
}

// The same speed pulled, rolled and braked, on grass and sliding: each
// sounds otherwise.
TEST_F(Sound, TheEngineFollowsItsLoadTheGroundAndASlide) {
    const Heard pull = engine(car(40, LOAD_THROTTLE)), roll = engine(car(40, LOAD_COAST));
    const Heard brake = engine(car(40, LOAD_BRAKE));
    EXPECT_GT(pull.hz, roll.hz * 1.04);
    EXPECT_LT(brake.hz, roll.hz * 0.98);
    EXPECT_GT(pull.level, roll.level + 1.5);
    EXPECT_LT(brake.level, roll.level - 0.5);

    EngineSound grass = car(40, LOAD_THROTTLE);
    grass.grass = true;
    sound_engines(grass, nullptr);
    frames(1);
    EXPECT_FALSE(reg(Ssg::kMixer) & kNoiseOffA) << "a rumble of noise on the engine's channel";
    EXPECT_LT(engine(grass).level, pull.level);

    EngineSound slide = car(40, LOAD_THROTTLE);
    slide.sliding = true;
    EXPECT_GT(engine(slide).hz, pull.hz * 1.05);
    EXPECT_NE(level(1), 0) << "the tyres";
}

// From the camera: near at full level, at the screen's edge clearly
// quieter, off screen faint.
TEST_F(Sound, TheEngineFallsWithTheDistanceFromTheCamera) {
    const double at_camera = engine(car(50)).level;
    const double edge = engine(car(50, LOAD_THROTTLE, 200)).level;
    const double off = engine(car(50, LOAD_THROTTLE, 300)).level;
    EXPECT_LE(edge, at_camera - 3);  // 9 dB or more under
    EXPECT_LE(off, at_camera - 6);   // 18 dB or more
    EXPECT_EQ(engine(car(50, LOAD_THROTTLE, 700)).level, 0);
}

// Held at top speed the engine wanders about its note and beats against
// its second voice on channel C.
TEST_F(Sound, AtASteadyTopSpeedTheEngineIsNoStaticNote) {
    std::set<double> pitches;
    double sum = 0;
    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i) {
        sound_engines(car(SOUND_TOP_SPEED), nullptr);
        frames(1);
        pitches.insert(tone_hz(0));
        sum += tone_hz(0);
        ASSERT_NE(level(2), 0) << "frame " << i;
        ASSERT_GT(tone_hz(2), tone_hz(0) * 1.004) << "frame " << i;
        ASSERT_LT(tone_hz(2), tone_hz(0) * 1.02) << "frame " << i;
    }
    EXPECT_GE(pitches.size(), 5u);
    const double mean = sum / kFrames;
    EXPECT_GT(*pitches.begin(), mean * 0.97);
    EXPECT_LT(*pitches.rbegin(), mean * 1.03);
    // A jingle takes channel C; another car near the camera sounds there too.
    sound_effect(EFFECT_LAP);
    sound_engines(car(SOUND_TOP_SPEED), nullptr);
    frames(1);
    EXPECT_NEAR(tone_hz(2), 1046.5, 10);
    frames(40);
    const EngineSound other = car(10, LOAD_COAST, 100);
    sound_engines(car(SOUND_TOP_SPEED), &other);
    frames(1);
    EXPECT_LT(tone_hz(2), 100);
    EXPECT_LT(level(2), level(0));
}

TEST_F(Sound, TheJoysticksKeepWorking) {
    EngineSound slide = car(40);
    slide.sliding = true;
    slide.grass = true;
    sound_engines(slide, nullptr);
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

// A wall hit is a thump: a low tone under noise at first, falling, louder
// the faster the car, and even a slow hit is well heard.
TEST_F(Sound, AWallHitThumpsLouderFasterAndFalls) {
    const auto hit = [&](int16_t strength) {
        sound_init();
        sound_effect(EFFECT_WALL, strength);
        std::vector<double> hz;
        std::vector<uint8_t> levels;
        std::vector<bool> noise;
        for (int f = 0; f < 15; ++f) {
            frames(1);
            hz.push_back(tone_hz(1));
            levels.push_back(level(1));
            noise.push_back(!(reg(Ssg::kMixer) & (kNoiseOffA << 1)));
        }
        return std::tuple{hz, levels, noise};
    };
    const auto [hz, hard, noise] = hit(SOUND_TOP_SPEED);
    EXPECT_LT(hz.front(), 110);
    EXPECT_GT(hz.front(), 1.6 * hz.back());
    for (size_t f = 1; f < hz.size(); ++f) EXPECT_LT(hz[f], hz[f - 1] + 0.01) << "frame " << f;
    EXPECT_TRUE(noise.front());
    EXPECT_FALSE(noise.back());
    const auto [soft_hz, soft, soft_noise] = hit(12);
    EXPECT_GT(hard.front(), soft.front());
    EXPECT_GE(soft.front(), 11);
    EXPECT_EQ(hard.front(), 15);
}

// Every effect sounds at once, then ends, its channel released to silence.
TEST_F(Sound, EveryEffectSoundsAndEnds) {
    for (int e = 0; e < EFFECT_COUNT; ++e) {
        sound_init();
        sound_effect(SoundEffect(e), SOUND_TOP_SPEED);
        const auto s = frames(150);
        EXPECT_FALSE(silent(slice(s, 0, 2))) << "effect " << e;
        const Effect& fx = EFFECT_TABLE[e];
        int length = 0;
        for (int i = 0; i < fx.steps; ++i) length += fx.step[i].frames;
        EXPECT_LT(length, 140 - SOUND_RELEASE_FRAMES) << "effect " << e;
        EXPECT_TRUE(silent(slice(s, length + SOUND_RELEASE_FRAMES + 1, 150))) << "effect " << e;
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
    // The finish in first place ends brighter than any other.
    EXPECT_GT(pitch_of(EFFECT_FINISH_FIRST, 20, 40), 1.9 * pitch_of(EFFECT_FINISH, 20, 40));
}

// A course record is not cut short by the finish; a lap's jingle is.
TEST_F(Sound, AFinishGivesWayToARecordOnly) {
    sound_effect(EFFECT_RECORD);
    frames(2);
    sound_effect(EFFECT_FINISH_FIRST);
    frames(1);
    EXPECT_NEAR(tone_hz(2), 784, 8);  // the record's G5
    sound_init();
    sound_effect(EFFECT_LAP);
    frames(2);
    sound_effect(EFFECT_FINISH_FIRST);
    frames(1);
    EXPECT_NEAR(tone_hz(2), 1046.5, 10);  // the finish's C6
}

int voice_frames(const Tune& t, int v) {
    int ticks = 0;
    for (const uint8_t* p = t.voice[v].seq; p[0] != SEQ_LOOP; p += 2) ticks += p[1];
    return ticks * t.frames_per_tick;
}

// The title tune: at least 45 s before it repeats, its three voices in
// step; played twice over its registers repeat frame by frame, the second
// and third of its three sections differing from the first.
TEST_F(Sound, TitleTuneIsLongAndLoopsInStep) {
    const Tune& t = TUNE_TABLE[TUNE_TITLE];
    const int length = voice_frames(t, 0);
    EXPECT_EQ(voice_frames(t, 1), length);
    EXPECT_EQ(voice_frames(t, 2), length);
    EXPECT_GE(length * kFrameSeconds, 45.0);
    EXPECT_LT(length * kFrameSeconds, 90.0);
    sound_tune_start(TUNE_TITLE);
    std::vector<std::vector<uint8_t>> regs;
    for (int f = 0; f < 2 * length; ++f) {
        frames(1);
        regs.push_back(registers());
    }
    for (int f = 0; f < length; ++f) ASSERT_EQ(regs[size_t(f)], regs[size_t(f + length)]) << "frame " << f;
    const auto section = [&](int s) {
        return std::vector<std::vector<uint8_t>>(regs.begin() + s * length / 3, regs.begin() + (s + 1) * length / 3);
    };
    EXPECT_NE(section(1), section(0));
    EXPECT_NE(section(2), section(0));
}

// In no frame of either tune do all three voices fall silent together.
TEST_F(Sound, TunesNeverFallSilentOnAllVoicesAtOnce) {
    for (SoundTune tune : {TUNE_TITLE, TUNE_GRID}) {
        sound_init();
        sound_tune_start(tune);
        const int length = voice_frames(TUNE_TABLE[tune], 0);
        for (int f = 0; f < length; ++f) {
            frames(1);
            ASSERT_TRUE(level(0) || level(1) || level(2)) << "tune " << int(tune) << ", frame " << f;
        }
    }
}

// Everything at once, then silence asked for: each channel falls by at most
// 12 dB a frame, the last step from level 1, silent after
// SOUND_RELEASE_FRAMES; on the line no sample steps by more than the
// softest level's swing once the last channel has gone.
TEST_F(Sound, SilenceReleasesEveryChannel) {
    pc98::BoardOutput line;
    m.fm_board()->ssg().set_listener(&line);
    sound_tune_start(TUNE_TITLE);
    EngineSound slide = car(30);
    slide.sliding = true;
    sound_engines(slide, nullptr);
    sound_effect(EFFECT_RECORD);
    frames(20);
    for (int c = 0; c < 3; ++c) ASSERT_GE(level(c), 9) << "channel " << c;
    sound_silence();
    std::array<uint8_t, 3> was{level(0), level(1), level(2)};
    std::vector<int16_t> after;
    for (int f = 0; f < SOUND_RELEASE_FRAMES + 20; ++f) {
        frames(1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(level(c), was[size_t(c)]) << "frame " << f << ", channel " << c;
            EXPECT_GE(level(c) + 4, was[size_t(c)]) << "frame " << f << ", channel " << c;
            if (level(c) == 0) {
                EXPECT_LE(was[size_t(c)], 1) << "frame " << f << ", channel " << c;
            }
            if (f >= SOUND_RELEASE_FRAMES - 1) {
                EXPECT_EQ(level(c), 0) << "frame " << f << ", channel " << c;
            }
            was[size_t(c)] = level(c);
        }
        const size_t at = after.size();
        after.resize(at + line.pending());
        line.take(after.data() + at, after.size() - at);
        if (f == SOUND_RELEASE_FRAMES - 1) after.clear();
    }
    int largest = 0;
    for (size_t i = 1; i < after.size(); ++i) largest = std::max(largest, std::abs(after[i] - after[i - 1]));
    EXPECT_LE(largest, Ssg::kDac[1] * pc98::BoardOutput::kLineGain * 1.2);
}

TEST_F(Sound, TheTunePlayingGoesOnWhenAskedAgain) {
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
    pc98::DosMachineConfig config;
    config.joystick = pc98::JoystickHardware::None;
    pc98::DosMachine bare(config);
    game_reset();
    sound_init();
    sound_tune_start(TUNE_TITLE);
    sound_engines(car(40), nullptr);
    sound_effect(EFFECT_WALL, 40);
    for (int f = 0; f < 10; ++f) sound_frame();
    sound_silence();
    EXPECT_EQ(bare.fm_board(), nullptr);
}

TEST_F(Sound, TuneStopsOnAsk) {
    sound_tune_start(TUNE_TITLE);
    EXPECT_FALSE(silent(frames(60)));
    sound_tune_stop();
    frames(SOUND_RELEASE_FRAMES);
    EXPECT_TRUE(silent(frames(30)));
}

}  // namespace
