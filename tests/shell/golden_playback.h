#pragma once
// Playing a golden replay back through the built program, as the golden
// tests do: the replay file alone beside a fresh record book, the game's
// menus driven by a key script, the trace (and, when asked, the sound)
// written by the program's host options.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/monitor/crc32_fold.h"
#include "support/course_list.h"
#include "support/program_runner.h"
#include "support/trace_lines.h"

namespace golden {

namespace fs = std::filesystem;

struct GoldenRace {
    int16_t course;
    int16_t opponents;
    uint32_t pause_frame;  // 0: no pause
    int pause_ticks;
};

// Every opponent count from 0 to 3; two of the races pause on the way. A
// course without a row here races three opponents without a pause; a new
// course gets its files from a run with ZOLTRAX_GOLDEN_WRITE=1.
constexpr GoldenRace RACE_SETTINGS[] = {
    {0, 3, 0, 0}, {1, 0, 400, 120}, {3, 1, 0, 0}, {5, 2, 900, 30}, {14, 3, 0, 0},
};

// The golden race of a course.
inline GoldenRace golden_race(int16_t course) {
    GoldenRace g{course, 3, 0, 0};
    for (const GoldenRace& s : RACE_SETTINGS)
        if (s.course == course) g = s;
    return g;
}

// One race for each course of the course list.
inline std::vector<GoldenRace> golden_races() {
    std::vector<GoldenRace> races;
    for (int16_t course : test_support::listed_course_numbers()) races.push_back(golden_race(course));
    return races;
}

inline void PrintTo(const GoldenRace& g, std::ostream* out) {
    *out << "course " << g.course << ", " << g.opponents << " opponents";
    if (g.pause_frame > 0) *out << ", pause at frame " << g.pause_frame;
}

using test_support::three_digits;

inline size_t frame_count(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const std::string& line : lines) n += test_support::is_frame_line(line);
    return n;
}
inline std::string replay_name(int16_t course) { return test_support::course_file("zoltvtr", course); }
inline std::string trace_name(int16_t course) { return test_support::course_file("trace", course); }
inline std::string sound_name(int16_t course) { return test_support::course_file("sound", course); }
inline fs::path golden_dir() { return fs::path(ZOLTRAX_GOLDEN_DIR); }

inline bool writing_goldens() {
    const char* v = std::getenv("ZOLTRAX_GOLDEN_WRITE");
    return v && std::string(v) == "1";
}

// The race of a trace from its "race" line to its "end" line, frame lines
// without their tick, which depends on how long the menus took.
inline std::vector<std::string> race_lines(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    bool in_race = false;
    for (const std::string& line : trace) {
        if (line.rfind("race ", 0) == 0) in_race = true;
        if (!in_race) continue;
        out.push_back(test_support::is_frame_line(line) ? test_support::without_field(line, "tick") : line);
        if (line.rfind("end ", 0) == 0) break;
    }
    return out;
}

// What a playback may add to the plain one.
struct PlaybackExtras {
    bool sound = false;   // --wav: the whole run's sound
    int pause_tick = 0;   // 0: none; else ESC at this tick pauses the replay
    int pause_ticks = 0;  // and ESC this many ticks after its release goes on
};

// Retrace tick at which the race's start sequence begins (view point chosen).
constexpr int PLAYBACK_RACE_START = 80;

// The program's keys for playing back a replay of `frames` frames: REPLAY
// (the only replay file present, so the course list starts on its course),
// the course, follow car 0; once the replay is over, back out to the main
// menu and EXIT.
// Retrace tick at which the playback's keys leave the view point select,
// well after the replay of `frames` frames is over.
inline int playback_leave_tick(size_t frames, const PlaybackExtras& extras) {
    return PLAYBACK_RACE_START + 2000 + 2 * int(frames) + extras.pause_ticks;
}

inline std::string playback_keys(size_t frames, const PlaybackExtras& extras, int& last_tick) {
    const int race_start = PLAYBACK_RACE_START;
    const int after = playback_leave_tick(frames, extras);
    std::string keys;
    auto tap = [&](int tick, const char* key) {
        keys += std::to_string(tick) + " " + key + "\n" + std::to_string(tick + 6) + "\n";
    };
    tap(10, "DOWN");       // PRACTICE -> REPLAY
    tap(22, "Z");          // REPLAY
    tap(50, "Z");          // the course
    tap(race_start, "Z");  // view point: car 0
    if (extras.pause_tick > 0) {
        tap(extras.pause_tick, "ESC");
        tap(extras.pause_tick + 6 + extras.pause_ticks, "ESC");
    }
    tap(after, "ESC");       // view point select -> course select
    tap(after + 30, "ESC");  // -> main menu, cursor on REPLAY
    tap(after + 60, "DOWN");
    tap(after + 72, "DOWN");  // EXIT
    tap(after + 90, "Z");
    last_tick = after + 400;
    return keys;
}

struct Playback {
    test_support::ProgramRun run;
    std::vector<std::string> race;   // "race" .. "end", ticks removed
    std::vector<std::string> trace;  // the whole trace, ticks kept
    std::string wav;                 // the WAV file's bytes (with extras.sound)
};

// Plays `replay` back through the built program (or the one `program`
// runs) with the built record book. The replay holds car 0's controls only:
// the opponents count comes from the game's -c option, as when the race was
// driven.
inline Playback play_back(const GoldenRace& g, const fs::path& replay, size_t frames, const PlaybackExtras& extras = {},
                          const test_support::ProgramCommand& program = {}) {
    const int16_t course = g.course;
    test_support::ScratchProgram p("golden_" + three_digits(course), true, program);
    fs::copy_file(replay, p.dir() / replay_name(course), fs::copy_options::overwrite_existing);
    int last_tick = 0;
    const std::string keys = playback_keys(frames, extras, last_tick);
    std::vector<std::string> args = {"-l", "-c" + std::to_string(g.opponents),
                                     "--max-ticks=" + std::to_string(last_tick), "--trace=trace.txt"};
    if (extras.sound) args.push_back("--wav=sound.wav");
    Playback b;
    b.run = p.run(args, keys);
    b.trace = test_support::read_lines(p.dir() / "trace.txt");
    b.race = race_lines(b.trace);
    if (extras.sound) b.wav = test_support::read_file(p.dir() / "sound.wav");
    return b;
}

// A WAV file in one line: its length in samples after the 44-byte header,
// and the CRC-32 of all its bytes.
constexpr size_t WAV_HEADER_BYTES = 44;
inline std::string sound_digest(const std::string& wav) {
    const size_t samples = wav.size() < WAV_HEADER_BYTES ? 0 : (wav.size() - WAV_HEADER_BYTES) / 2;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X",
                  unsigned(crc32_fast(0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size())));
    return "samples=" + std::to_string(samples) + " crc32=" + crc;
}

}  // namespace golden
