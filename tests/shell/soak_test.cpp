// A soak of the race on one running game: twenty practice races, every
// built course with every opponent count once, in an order and with inputs
// drawn from one seed: the pilot's driving with bursts of other keys, pauses
// of any length, now and then a quit from the pause, and between the races
// replays of finished courses from random view points. After every race the
// game's heap, its pattern bank, the record book on disk and the course's
// replay file must be as they were or as the race left them, and a replay
// watched to its end must be its race again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "course/course_map.h"
#include "course/course_view.h"
#include "race/car_motion.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "support/race_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t SOAK_SEED = 0x5EED2026;  // ZOLTRAX_SOAK_SEED=<number> soaks with another
constexpr int16_t OPPONENTS_MAX = 3;
constexpr uint32_t LIVE_FRAME_LIMIT = 12000;  // a disturbed pilot finishes far sooner
constexpr uint32_t REPLAY_OVERRUN = 300;      // frames a replay may run past its recording
constexpr uint64_t STALL_TICKS = 4000;        // retraces without a new race frame
constexpr uint32_t STUCK_FRAMES = 150;        // frames car 0 may stay near one place
constexpr int32_t STUCK_RADIUS = 48;          // pixels it must get away from it
constexpr int RECOVERY_TICKS = 64;            // a steering key held, with throttle now and then
constexpr int GIVE_UP_RECOVERIES = 6;         // tries in one place before the player quits

uint32_t soak_seed() {
    const char* given = std::getenv("ZOLTRAX_SOAK_SEED");
    return given != nullptr && *given != 0 ? uint32_t(std::strtoul(given, nullptr, 0)) : SOAK_SEED;
}

// Draws from the seed the same way on every standard library: only the
// engine's own output is specified, not the distributions.
class SoakRandom {
public:
    explicit SoakRandom(uint32_t seed) : engine_(seed) {}
    uint32_t below(uint32_t n) { return uint32_t(engine_() % n); }
    int between(int lo, int hi) { return lo + int(below(uint32_t(hi - lo + 1))); }
    bool one_in(uint32_t n) { return below(n) == 0; }

private:
    std::mt19937 engine_;
};

// What the game holds in its heap: free paragraphs of the block chain plus
// the unallocated middle, and the work area's top.
struct HeapFigures {
    uint32_t free_paras = 0;
    uint16_t bottom = 0;
    uint16_t lowest = 0;
    uint32_t used_blocks = 0;
    uint16_t patterns = 0;
    bool chain_sound = true;

    bool same_as(const HeapFigures& o) const {
        return chain_sound && o.chain_sound && free_paras == o.free_paras && bottom == o.bottom &&
               patterns == o.patterns;
    }
    std::string text() const {
        std::ostringstream s;
        s << "free=" << free_paras << " paragraphs, heap_bottom=" << bottom << ", heap_lowest=" << lowest
          << ", blocks in use=" << used_blocks << ", patterns=" << patterns
          << (chain_sound ? "" : ", BLOCK CHAIN BROKEN");
        return s.str();
    }
};

HeapFigures heap_figures() {
    HeapFigures f;
    f.bottom = heap_bottom;
    f.lowest = heap_lowest;
    f.patterns = pattern_count;
    f.chain_sound = heap_bottom <= heap_lowest && heap_lowest <= heap_top;
    if (f.chain_sound) f.free_paras = uint32_t(heap_lowest - heap_bottom);
    uint16_t h = heap_lowest;
    while (f.chain_sound && h < heap_top) {
        const MemBlockHeader* block = reinterpret_cast<const MemBlockHeader*>(far_ram(h, 0));
        const uint16_t next = block->next;
        if (next <= h || next > heap_top || block->in_use > 1) {
            f.chain_sound = false;
            break;
        }
        if (block->in_use)
            ++f.used_blocks;
        else
            f.free_paras += uint32_t(next - h);
        h = next;
    }
    return f;
}

struct BookImage {
    std::vector<uint8_t> courses, cars;
    uint16_t valid = 0;

    static BookImage held() {
        BookImage b;
        const auto* c = reinterpret_cast<const uint8_t*>(course_table);
        const auto* k = reinterpret_cast<const uint8_t*>(car_table);
        b.courses.assign(c, c + COURSE_TABLE_BYTES);
        b.cars.assign(k, k + CAR_TABLE_BYTES);
        b.valid = course_definitions_valid;
        return b;
    }
    void put_back() const {
        std::memcpy(course_table, courses.data(), COURSE_TABLE_BYTES);
        std::memcpy(car_table, cars.data(), CAR_TABLE_BYTES);
        course_definitions_valid = valid;
    }
};

// "" when equal, else where the first byte differs.
std::string first_difference(const std::vector<uint8_t>& held, const std::vector<uint8_t>& loaded, size_t record,
                             const char* table) {
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i] != loaded[i]) {
            std::ostringstream s;
            s << table << "[" << i / record << "] byte " << i % record << ": held " << int(held[i]) << ", loaded "
              << int(loaded[i]);
            return s.str();
        }
    return "";
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys for one race, by retrace: at given frames a run of key phases (a
// pause, a quit), at others a burst of keys held in place of the pilot's,
// before the first frame a tap that may cut the banner short, and the
// pilot's keys otherwise. The pilot aims at its next track point: put off
// its line it can keep driving into a wall between, so a car 0 that stays
// in one place while the clock runs gets throttle and a steering key held
// for a while, one way and then the other; after a few tries in one place
// the player gives up and quits. A race that reaches its frame limit or
// stops making frames is quit from the pause, over and over until it ends.
class SoakPlayer {
public:
    bool pilot = true;
    uint32_t frame_limit = LIVE_FRAME_LIMIT;
    std::vector<uint8_t> start_keys;
    int start_delay = 0, start_ticks = 0;

    void at_frame(uint32_t frame, std::vector<KeyPhase> phases) { events_.push_back({frame, std::move(phases)}); }
    void burst(uint32_t frame, int ticks, std::vector<uint8_t> keys) {
        bursts_.push_back({frame, ticks, std::move(keys)});
    }

    bool quit_pressed() const { return quit_pressed_; }
    int recoveries() const { return recoveries_; }
    bool gave_up() const { return gave_up_tick_ != 0; }
    const std::string& held_in_wall() const { return held_in_wall_; }
    const std::string& forced() const { return forced_; }

    std::vector<uint8_t> operator()(uint64_t tick) {
        if (!seen_) {
            seen_ = true;
            first_tick_ = tick;
            change_tick_ = tick;
            last_frame_ = race_frame;
        }
        if (race_frame != last_frame_) {
            last_frame_ = race_frame;
            change_tick_ = tick;
            if (pilot) watch_for_standstill(tick);
        }
        if (forced_.empty() && (race_frame >= frame_limit || tick - change_tick_ > STALL_TICKS)) {
            forced_ = race_frame >= frame_limit ? "frame limit " + std::to_string(frame_limit) + " reached"
                                                : "no frame for " + std::to_string(STALL_TICKS) +
                                                      " retraces at frame " + std::to_string(race_frame);
            forced_tick_ = tick;
        }
        if (!forced_.empty()) return note(phase_keys(quit_phases(), (tick - forced_tick_) % 8));
        if (gave_up_tick_ != 0 && tick >= gave_up_tick_)
            return note(phase_keys(quit_phases(), (tick - gave_up_tick_) % 8));

        if (next_event_ < events_.size() && race_frame >= events_[next_event_].frame) {
            if (!event_active_) {
                event_active_ = true;
                event_start_ = tick;
            }
            const std::vector<KeyPhase>& phases = events_[next_event_].phases;
            if (tick - event_start_ < total_ticks(phases)) return note(phase_keys(phases, tick - event_start_));
            ++next_event_;
            event_active_ = false;
        }
        while (next_burst_ < bursts_.size() && race_frame >= bursts_[next_burst_].frame) {
            if (!burst_active_) {
                burst_active_ = true;
                burst_start_ = tick;
            }
            if (tick - burst_start_ < uint64_t(bursts_[next_burst_].ticks)) return bursts_[next_burst_].keys;
            ++next_burst_;
            burst_active_ = false;
        }
        if (recovery_active_) {
            if (tick - recovery_start_ < uint64_t(RECOVERY_TICKS)) {
                // Throttle in a rhythm of three frames: a car that bounces off
                // a wall on every other frame would else take its throttle
                // frames, and so its steering, always on the same page. A
                // frame sees the keys held before it and during it.
                const uint8_t steer = recoveries_ % 2 ? key_codes::LEFT : key_codes::RIGHT;
                if (race_frame % 3 == 2) return {key_codes::Z, steer};
                return {steer};
            }
            recovery_active_ = false;
        }
        if (race_frame == 0) {
            const uint64_t into = tick - first_tick_;
            if (into >= uint64_t(start_delay) && into < uint64_t(start_delay + start_ticks)) return start_keys;
            return {};
        }
        return pilot ? pilot_keys() : std::vector<uint8_t>{};
    }

private:
    struct Event {
        uint32_t frame;
        std::vector<KeyPhase> phases;
    };
    struct Burst {
        uint32_t frame;
        int ticks;
        std::vector<uint8_t> keys;
    };

    static uint64_t total_ticks(const std::vector<KeyPhase>& phases) {
        uint64_t n = 0;
        for (const KeyPhase& p : phases) n += uint64_t(p.ticks);
        return n;
    }
    static std::vector<uint8_t> phase_keys(const std::vector<KeyPhase>& phases, uint64_t into) {
        for (const KeyPhase& p : phases) {
            if (into < uint64_t(p.ticks)) return p.keys;
            into -= uint64_t(p.ticks);
        }
        return {};
    }
    // Where car 0 stands inside a wall cell within the probe radius of its
    // centre: every move from there touches that cell, and no keys get it out.
    static std::string wall_holding(const CarRecord& car, int16_t page) {
        const int16_t x = car.x[page], y = car.y[page];
        const int32_t dx = x - ((x & ~15) + 8), dy = y - ((y & ~15) + 8);
        const bool wall = (cell_code(race_course, x, y, car.level[page]) >> 6) == CLASS_WALL;
        if (!wall || dx * dx + dy * dy > PROBE_RADIUS * PROBE_RADIUS) return "";
        return "car 0 held in the wall cell at " + std::to_string(x) + "," + std::to_string(y) + " frame " +
               std::to_string(race_frame);
    }
    void watch_for_standstill(uint64_t tick) {
        const CarRecord& car = car_table[0];
        const int16_t page = int16_t(race_state.page);
        const int32_t x = car.x[page];
        const int32_t y = int32_t(car.wraps[page]) * int32_t(map_height()) + car.y[page];
        const int32_t moved = std::abs(x - anchor_x_) + std::abs(y - anchor_y_);
        // Before the go light and in the penalty stop for a flying start,
        // served once past the line, the car is meant to stand.
        const bool held = race_clock == 0 || (car.flying_start && car.lap > 1);
        if (held || moved > STUCK_RADIUS) {
            anchor_x_ = x;
            anchor_y_ = y;
            anchor_frame_ = race_frame;
            tries_here_ = 0;
        } else if (race_frame - anchor_frame_ > STUCK_FRAMES && !recovery_active_) {
            if (++tries_here_ > GIVE_UP_RECOVERIES) {
                if (gave_up_tick_ == 0) {
                    gave_up_tick_ = tick;
                    held_in_wall_ = wall_holding(car, page);
                }
                return;
            }
            recovery_active_ = true;
            recovery_start_ = tick;
            ++recoveries_;
            anchor_frame_ = race_frame;
        }
    }
    std::vector<uint8_t> note(std::vector<uint8_t> keys) {
        for (uint8_t k : keys)
            if (k == key_codes::Q) quit_pressed_ = true;
        return keys;
    }

    std::vector<Event> events_;
    std::vector<Burst> bursts_;
    size_t next_event_ = 0, next_burst_ = 0;
    bool event_active_ = false, burst_active_ = false, seen_ = false, quit_pressed_ = false, recovery_active_ = false;
    int32_t anchor_x_ = 0, anchor_y_ = 0;
    uint32_t anchor_frame_ = 0;
    uint64_t recovery_start_ = 0;
    int recoveries_ = 0, tries_here_ = 0;
    uint64_t gave_up_tick_ = 0;
    uint64_t event_start_ = 0, burst_start_ = 0, first_tick_ = 0, change_tick_ = 0, forced_tick_ = 0;
    uint32_t last_frame_ = 0;
    std::string forced_, held_in_wall_;
};

// Keys a player might mash instead of driving for a few retraces.
std::vector<uint8_t> disturbance(SoakRandom& rnd) {
    using namespace key_codes;
    static const std::vector<uint8_t> choices[] = {
        {LEFT}, {RIGHT}, {X}, {Z, LEFT}, {Z, RIGHT}, {X, LEFT}, {X, RIGHT}, {}, {Z, X}, {LEFT, RIGHT},
    };
    return choices[rnd.below(uint32_t(std::size(choices)))];
}

// Pauses of random length at random frames, in frame order, and the frame
// of a quit from the pause when `quit`.
void plan_pauses_and_quit(SoakPlayer& player, SoakRandom& rnd, uint32_t frames, bool quit, std::ostringstream& plan) {
    std::vector<uint32_t> at;
    for (int n = rnd.between(0, 2); n > 0; --n) at.push_back(uint32_t(rnd.between(1, int(frames))));
    std::sort(at.begin(), at.end());
    for (uint32_t f : at) {
        const int held = rnd.between(2, 6), shown = rnd.between(1, 400);
        player.at_frame(f, pause_phases(held, shown));
        plan << " pause@" << f << "+" << shown;
    }
    if (quit) {
        const uint32_t f = uint32_t(rnd.between(at.empty() ? 1 : int(at.back()), int(frames)));
        player.at_frame(f, quit_phases());
        plan << " quit@" << f;
    }
}

// What a finished race left: its length and the clock at the end of every
// lap of the race, car by car. Laps after a car's own finish are left out:
// a finished car races on until it is off the screen, so how many more it
// drives depends on the view.
struct RaceOutcome {
    int16_t opponents = 0;
    uint32_t last_frame = 0;
    std::vector<uint16_t> lap_clocks;

    static RaceOutcome now(int16_t course, int16_t opponents) {
        RaceOutcome o;
        o.opponents = opponents;
        o.last_frame = race_frame;
        const uint16_t laps = course_table[course].race_laps;
        for (int16_t k = 0; k <= opponents; ++k)
            o.lap_clocks.insert(o.lap_clocks.end(), car_table[k].lap_clock, car_table[k].lap_clock + laps + 1);
        return o;
    }
};

struct SoakTotals {
    int finished = 0, quit = 0, gave_up = 0, replays = 0, replays_finished = 0, recoveries = 0;
};

class RaceSoak : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built()) GTEST_SKIP() << "the program and its data are not built";
    }

    // The checks after every race: heap and pattern bank as before, the book
    // on disk loads and holds what the game holds (`cars_saved`: a replay
    // moves the cars without saving them), and the game goes on with the
    // tables it held.
    void check_after(const HeapFigures& before, bool cars_saved) {
        const HeapFigures after = heap_figures();
        EXPECT_TRUE(after.same_as(before)) << "heap before: " << before.text() << "\nheap after:  " << after.text();
        const BookImage held = BookImage::held();
        EXPECT_EQ(record_book_load(beside_program("zolt.dat")), 0) << "record book does not load";
        const BookImage loaded = BookImage::held();
        EXPECT_EQ(first_difference(held.courses, loaded.courses, sizeof(CourseRecord), "course_table"), "");
        if (cars_saved) {
            EXPECT_EQ(first_difference(held.cars, loaded.cars, sizeof(CarRecord), "car_table"), "");
        }
        EXPECT_EQ(loaded.valid, held.valid);
        held.put_back();
    }
};

TEST_F(RaceSoak, TwentyPracticeRacesWithPausesQuitsAndReplaysLeaveHeapBookAndReplaysSound) {
    RaceMachine m("soak");
    ASSERT_TRUE(m.start_up(0));
    m.trace_off();
    const uint16_t present = course_maps_present();
    std::vector<std::pair<int16_t, int16_t>> races;
    for (int16_t c = 0; c < COURSE_COUNT; ++c)
        if (present & (1u << c))
            for (int16_t n = 0; n <= OPPONENTS_MAX; ++n) races.push_back({c, n});
    ASSERT_EQ(races.size(), 20u) << "present courses mask " << present;

    const uint32_t seed = soak_seed();
    SoakRandom rnd(seed);
    for (size_t i = races.size() - 1; i > 0; --i) std::swap(races[i], races[rnd.below(uint32_t(i + 1))]);

    const HeapFigures at_start = heap_figures();
    ASSERT_TRUE(at_start.chain_sound) << at_start.text();
    std::map<int16_t, RaceOutcome> finished_with;  // course -> the race its saved replay holds
    SoakTotals totals;

    for (size_t i = 0; i < races.size(); ++i) {
        const auto [course, opponents] = races[i];
        std::ostringstream plan;
        plan << "race " << i << " course " << course << " opponents " << opponents << " seed 0x" << std::hex << seed
             << std::dec << ":";

        SoakPlayer player;
        const bool quit = rnd.one_in(4);
        plan_pauses_and_quit(player, rnd, 3000, quit, plan);
        std::vector<uint32_t> burst_frames;
        for (int n = rnd.between(0, 12); n > 0; --n) burst_frames.push_back(uint32_t(rnd.between(1, 4000)));
        std::sort(burst_frames.begin(), burst_frames.end());
        for (uint32_t f : burst_frames) {
            const int ticks = rnd.between(2, 16);
            player.burst(f, ticks, disturbance(rnd));
            plan << " burst@" << f << "x" << ticks;
        }
        if (rnd.one_in(3)) {
            player.start_keys = {rnd.one_in(2) ? key_codes::Z : key_codes::X};
            player.start_delay = rnd.between(0, 300);
            player.start_ticks = rnd.between(2, 8);
            plan << " start-tap@" << player.start_delay;
        }
        SCOPED_TRACE(plan.str());

        char replay_name[16];
        std::snprintf(replay_name, sizeof replay_name, "zoltvtr.%03d", course);
        const fs::path replay_file = m.dir() / replay_name;
        const std::vector<uint8_t> replay_before = file_bytes(replay_file);
        const HeapFigures before = heap_figures();
        game_options.opponent_count = opponents;
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(course, opponents, RACE_LIVE, VIEW_PLAYER), 0);
        m.host.keys = nullptr;
        EXPECT_EQ(player.forced(), "") << "the race had to be ended";
        totals.recoveries += player.recoveries();
        EXPECT_EQ(player.held_in_wall(), "");

        const bool finished = !player.quit_pressed() && car_table[0].lap > course_table[course].race_laps;
        if (finished) {
            ++totals.finished;
            const std::vector<uint8_t> recorded(far_ram(replay_buffer, 0), far_ram(replay_buffer, 0) + replay_cursor);
            EXPECT_EQ(replay_load(course), 0) << "saved replay does not load";
            EXPECT_EQ(replay_length, recorded.size());
            EXPECT_EQ(std::memcmp(far_ram(replay_buffer, 0), recorded.data(), recorded.size()), 0)
                << "saved replay differs from the recording";
            finished_with[course] = RaceOutcome::now(course, opponents);
        } else {
            ++totals.quit;
            totals.gave_up += player.gave_up();
            EXPECT_TRUE(quit || player.gave_up()) << "race ended without a finish or a planned quit";
            EXPECT_EQ(file_bytes(replay_file), replay_before) << "a quit race changed the replay file";
        }
        check_after(before, true);
        if (::testing::Test::HasFailure()) return;

        // Now and then a replay of a finished course, from any view point.
        if (i + 1 < races.size() && !finished_with.empty() && rnd.one_in(2)) {
            auto pick = finished_with.begin();
            std::advance(pick, rnd.below(uint32_t(finished_with.size())));
            const int16_t rc = pick->first;
            const RaceOutcome& recorded = pick->second;
            const int16_t rn = recorded.opponents;
            const int16_t view = int16_t(rnd.between(0, VIEW_CONTROL_LINE));
            std::ostringstream rplan;
            rplan << "replay after race " << i << " course " << rc << " opponents " << rn << " view " << view
                  << " seed 0x" << std::hex << seed << std::dec << ":";
            const HeapFigures rbefore = heap_figures();
            ASSERT_EQ(replay_load(rc), 0);
            SoakPlayer watcher;
            watcher.pilot = false;
            watcher.frame_limit = replay_length + REPLAY_OVERRUN;
            const bool cut_short = rnd.one_in(3);
            plan_pauses_and_quit(watcher, rnd, replay_length, cut_short, rplan);
            SCOPED_TRACE(rplan.str());
            game_options.opponent_count = rn;
            m.host.keys = std::ref(watcher);
            ASSERT_EQ(run_race(rc, rn, RACE_REPLAY, view), 0);
            m.host.keys = nullptr;
            ++totals.replays;
            EXPECT_EQ(watcher.forced(), "") << "the replay had to be ended";
            if (!watcher.quit_pressed()) {
                // Run to its end, the replay is the race again, frame for frame.
                ++totals.replays_finished;
                EXPECT_EQ(race_frame, recorded.last_frame) << "replay ended in another frame than its race";
                EXPECT_EQ(RaceOutcome::now(rc, rn).lap_clocks, recorded.lap_clocks) << "replay gave other lap clocks";
            }
            check_after(rbefore, false);
            if (::testing::Test::HasFailure()) return;
        }
    }

    const HeapFigures at_end = heap_figures();
    EXPECT_TRUE(at_end.same_as(at_start)) << "start: " << at_start.text() << "\nend:   " << at_end.text();
    std::printf(
        "soak: %d finished, %d quit (%d given up stuck), %d replays (%d to the end), %d tries to get car 0 "
        "unstuck; heap %s\n",
        totals.finished, totals.quit, totals.gave_up, totals.replays, totals.replays_finished, totals.recoveries,
        at_end.text().c_str());
}

}  // namespace
