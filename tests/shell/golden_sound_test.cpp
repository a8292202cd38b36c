// What the golden replays sound like, played back through the program with
// --wav: the engine's pitch follows car 0's speed as the trace gives it, and
// the race's sound is released, not cut, when it is paused and at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "golden_playback.h"
#include "machine/board_output.h"
#include "machine/retrace_clock.h"
#include "machine/ssg.h"
#include "sound/sound.h"
#include "support/race_machine.h"

namespace {

using namespace golden;
using pc98::RetraceClock;

// The SSG's output with every channel at level 0.
constexpr int16_t SILENT_LEVEL = 0;

std::vector<int16_t> wav_samples(const std::string& wav) {
    std::vector<int16_t> s(wav.size() < WAV_HEADER_BYTES ? 0 : (wav.size() - WAV_HEADER_BYTES) / 2);
    if (!s.empty()) std::memcpy(s.data(), wav.data() + WAV_HEADER_BYTES, s.size() * 2);
    return s;
}

// The first sample made at or after the start of retrace `tick`.
size_t sample_at(int64_t tick) {
    const auto at = RetraceClock::kFrame * tick + RetraceClock::kActive;
    return size_t(at.count() * int64_t(pc98::Ssg::kSampleRate) / 1000000000);
}

struct Frame {
    int64_t tick;
    int speed;  // car 0's
};

// Car 0 in each frame line of the trace.
std::vector<Frame> frames_of(const std::vector<std::string>& trace) {
    std::vector<Frame> frames;
    for (const std::string& line : trace) {
        if (!test_support::is_frame_line(line)) continue;
        Frame f{};
        f.tick = std::stoll(line.substr(line.find(" tick=") + 6));
        std::istringstream car0(line.substr(line.find('|') + 1));
        int x = 0, y = 0;
        long wraps = 0;
        car0 >> x >> y >> wraps >> f.speed;
        frames.push_back(f);
    }
    return frames;
}

// The frequency of the square wave in s[from, to): rising crossings of the
// level half-way between its lowest and highest sample, counted from the
// first to the last. 0 where fewer than three are found.
double pitch_hz(const std::vector<int16_t>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    if (from >= to) return 0;
    const auto [low, high] = std::minmax_element(s.begin() + long(from), s.begin() + long(to));
    const int mid = (*low + *high) / 2;
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (!(s[i - 1] <= mid && s[i] > mid)) continue;
        if (rises++ == 0) first = i;
        last = i;
    }
    if (rises < 3) return 0;
    return double(rises - 1) * pc98::Ssg::kSampleRate / double(last - first);
}

// The first sample in s[from, to) that is not at the silent level, or `to`.
size_t first_sound(const std::vector<int16_t>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i)
        if (s[i] != SILENT_LEVEL) return i;
    return to;
}

class GoldenSound : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built() || !fs::exists(test_support::built_record_book()))
            GTEST_SKIP() << "the program with its pack is not built";
    }

    // The golden replay of `course` played back with its sound.
    Playback play(int16_t course, const PlaybackExtras& extras, size_t& frames) {
        const std::vector<std::string> golden = test_support::read_lines(golden_dir() / trace_name(course));
        frames = size_t(std::count_if(golden.begin(), golden.end(), test_support::is_frame_line));
        PlaybackExtras with_sound = extras;
        with_sound.sound = true;
        return play_back(golden_race(course), golden_dir() / replay_name(course), frames, with_sound);
    }
};

// From the start, car 0 speeds up to its top speed within the first second;
// in windows of four frames the engine's pitch rises with the speed.
TEST_F(GoldenSound, EnginePitchRisesWithCarZerosSpeed) {
    size_t count = 0;
    const Playback b = play(0, {}, count);
    ASSERT_EQ(b.run.exit_code, 0) << b.run.err;
    const std::vector<int16_t> s = wav_samples(b.wav);
    const std::vector<Frame> frames = frames_of(b.trace);
    ASSERT_EQ(frames.size(), count);

    constexpr size_t kWindow = 4, kWindows = 6;
    double previous_speed = -1, previous_pitch = 0, first_pitch = 0;
    for (size_t w = 0; w < kWindows; ++w) {
        const size_t f = 1 + kWindow * w;
        double speed = 0;
        for (size_t i = f; i < f + kWindow; ++i) speed += frames[i].speed;
        speed /= kWindow;
        // A frame's engine sounds from the retrace after it to the next frame's.
        const double hz = pitch_hz(s, sample_at(frames[f].tick + 1), sample_at(frames[f + kWindow - 1].tick + 3));
        ASSERT_GT(speed, previous_speed) << "the replay's start is not the acceleration it was";
        EXPECT_GT(hz, previous_pitch) << "frames " << f << "-" << f + kWindow - 1 << ", car 0 at " << speed;
        if (w == 0) first_pitch = hz;
        previous_speed = speed;
        previous_pitch = hz;
    }
    // From a few units to near top speed: at least twice the pitch.
    EXPECT_GT(previous_pitch, 2 * first_pitch);
}

// A stop (the pause, the race's end) is asked for at the frame after
// `tick`: the sound is released over the driver's release frames, and the
// board's coupling capacitor lets go of what is left within a few ticks more.
constexpr int64_t STOP_TICKS = 2 + SOUND_RELEASE_FRAMES + 4;

// The loudest sample of each tick from `tick` for `n` ticks.
std::vector<int> tick_peaks(const std::vector<int16_t>& s, int64_t tick, int n) {
    std::vector<int> peaks;
    for (int64_t t = tick; t < tick + n; ++t) {
        int p = 0;
        for (size_t i = sample_at(t); i < sample_at(t + 1) && i < s.size(); ++i) p = std::max(p, std::abs(int(s[i])));
        peaks.push_back(p);
    }
    return peaks;
}

// A stop after `tick`: the level falls tick by tick to silence, and the
// last of it steps by no more than the softest level's swing.
void expect_released(const std::vector<int16_t>& s, int64_t tick, const char* what) {
    const std::vector<int> peaks = tick_peaks(s, tick, int(STOP_TICKS));
    for (size_t t = 1; t < peaks.size(); ++t)
        EXPECT_LE(peaks[t], peaks[t - 1] + peaks[t - 1] / 8 + 8) << what << ", tick " << tick + int64_t(t);
    // Not cut: still heard, ever softer, three ticks after the stop.
    EXPECT_GT(peaks[2 + 3], 0) << what;
    const size_t settled = sample_at(tick + STOP_TICKS - 4);
    int largest = 0;
    for (size_t i = settled; i < sample_at(tick + STOP_TICKS); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(largest, pc98::Ssg::kDac[1] * pc98::BoardOutput::kLineGain * 1.2) << what;
}

// Course 1's replay paused for 200 ticks in the race: released at the
// pause and silent until it ends, the engine back after it; at the race's
// end released to silence, and then the view point select has its tune.
TEST_F(GoldenSound, ReleasedWhenPausedAndAtTheRacesEnd) {
    const PlaybackExtras pause{false, 1500, 200};
    size_t count = 0;
    const Playback b = play(1, pause, count);
    ASSERT_EQ(b.run.exit_code, 0) << b.run.err;
    const std::vector<int16_t> s = wav_samples(b.wav);
    const std::vector<Frame> frames = frames_of(b.trace);
    ASSERT_EQ(frames.size(), count);

    size_t before = 0;
    for (size_t f = 1; f < frames.size(); ++f)
        if (frames[f].tick - frames[f - 1].tick > pause.pause_ticks) before = f - 1;
    ASSERT_GT(before, 0u) << "the replay did not pause";
    const int64_t paused = frames[before].tick, resumed = frames[before + 1].tick;
    EXPECT_LT(first_sound(s, sample_at(paused - 4), sample_at(paused)), sample_at(paused))
        << "the engine was not heard before the pause";
    expect_released(s, paused, "the pause");
    const size_t pause_end = sample_at(resumed - 1);
    EXPECT_EQ(first_sound(s, sample_at(paused + STOP_TICKS), pause_end), pause_end)
        << "sound in the pause, ticks " << paused + STOP_TICKS << " to " << resumed - 1;
    EXPECT_LT(first_sound(s, sample_at(resumed + 1), sample_at(resumed + 4)), sample_at(resumed + 4))
        << "the engine did not come back after the pause";

    const int64_t last = frames.back().tick;
    EXPECT_LT(first_sound(s, sample_at(last - 4), sample_at(last)), sample_at(last))
        << "the engine was not heard at the end";
    expect_released(s, last, "the race's end");
    const size_t leave = sample_at(playback_leave_tick(count, pause));
    const size_t tune = first_sound(s, sample_at(last + STOP_TICKS), leave);
    EXPECT_LT(tune, sample_at(last + 3 * 57)) << "the view point select is silent";
}

}  // namespace
