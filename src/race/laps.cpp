#include "race/laps.h"

#include <cstring>
#include <utility>

#include "course/course_map.h"
#include "course/track_points.h"
#include "input/input.h"
#include "panels/race_panels.h"
#include "race/control_word.h"
#include "records/record_book.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"

RankingTable ranking_table;

static_assert(RACE_CLOCK_END == NO_TIME, "a lap that ends on the stopped race clock has no time");

namespace {

int16_t magnitude(int v) { return int16_t(v < 0 ? -v : v); }

// Writes k into the first empty entry of the row (rows hold up to 8 cars).
void rank_append(int16_t row, int16_t k) {
    for (int16_t& entry : ranking_table[row]) {
        if (entry < 0) {
            entry = k;
            return;
        }
    }
}

// Lap time of lap l of a car (l = 1..16); NO_TIME when the race clock had
// stopped at its end by the lap's end.
uint16_t lap_time(const CarRecord& car, int l) {
    if (car.lap_clock[l] == NO_TIME) return NO_TIME;
    return uint16_t(car.lap_clock[l] - car.lap_clock[l - 1]);
}

}  // namespace

void count_lap(int16_t course, int16_t k, uint16_t& fastest_lap, int16_t live, int16_t c) {
    CarRecord& car = car_table[k];
    CourseRecord& rec = course_table[course];

    if (car.lap > uint16_t(LAPS_MAX)) return;
    if (!crosses_line(rec, car, c)) return;
    // One loop over the seam upward per lap: wraps runs -1, -2, ... per loop.
    if (!(int32_t(1) - car.wraps[c] > int32_t(car.lap))) return;

    const uint16_t lap = car.lap;
    car.lap_clock[lap] = race_clock;
    if (lap < rec.race_laps)
        rank_append(int16_t(lap), k);
    else if (lap == rec.race_laps)
        rank_append(RANK_ROW_GOAL, k);

    const uint16_t t = lap_time(car, lap);
    int16_t msg = MSG_LAP_TIME;
    if (!(lap <= 1 && car.flying_start != 0) && t != NO_TIME) {
        if (t <= fastest_lap) {
            fastest_lap = t;
            msg = MSG_FASTEST_LAP;
        }
        if (live) {
            if (k == 0 && t <= rec.best_lap) {
                rec.best_lap = t;
                msg = MSG_BEST_LAP;
                input_bits |= LAP_EVENT_BEST;
            }
            if (t <= rec.record_lap) {
                rec.record_lap = t;
                rec.record_lap_car = k;
                msg = MSG_COURSE_RECORD;
                input_bits |= LAP_EVENT_RECORD;
            }
            if (t < rec.record_by_lap[lap]) {
                rec.record_by_lap[lap] = t;
                rec.record_by_lap_car[lap] = k;
            }
            if (k == 0 && t < rec.best_by_lap[lap]) rec.best_by_lap[lap] = t;
        } else {
            if (input_bits & LAP_EVENT_BEST) msg = MSG_BEST_LAP;
            if (input_bits & LAP_EVENT_RECORD) msg = MSG_COURSE_RECORD;
        }
    }
    if (k == 0 || msg > 0) race_message(msg, car.car_number, t);
    car.lap = uint16_t(lap + 1);
}

namespace {

// What the race order compares of a car on page c: its lap, its target and
// its distance to that target. Two cars are told apart by distance only when
// their targets are the same point.
struct RankKey {
    uint16_t lap;
    int16_t target;
    int distance;
};

// The distance from the sight: |wrap_dy(a, b)| is |wrap_dy(b, a)| for every
// pair, as the reduction only ever moves a difference by the map height.
RankKey rank_key(int16_t k, const TrackSight& sight) {
    const CarRecord& car = car_table[k];
    return RankKey{car.lap, car.target, magnitude(sight.dx) + magnitude(sight.dy)};
}

// The same from the point itself: the reference the sight is tested against.
RankKey rank_key(int16_t k, int16_t c) {
    const CarRecord& car = car_table[k];
    RankKey key{car.lap, car.target, 0};
    if (track_point_count != 0) {
        const TrackPoint& point = track_points[uint16_t(car.target) % track_point_count];
        key.distance = magnitude(point.x - car.x[c]) + magnitude(wrap_dy(point.y, car.y[c]));
    }
    return key;
}

// 1 when the car of key b is ahead of the car of key a.
int16_t key_ahead(const RankKey& a, const RankKey& b) {
    if (b.lap != a.lap) return b.lap > a.lap ? 1 : 0;
    if (b.target != a.target) return b.target > a.target ? 1 : 0;
    if (track_point_count == 0) return 0;
    return b.distance < a.distance ? 1 : 0;
}

// The key as one number that is greater exactly when key_ahead says ahead:
// the lap, then the target (its sign bit turned), then the distance
// counted down from above its largest value (two magnitudes of 16 bits).
// Without track points every distance is 0 and compares equal.
uint64_t rank_number(const RankKey& key) {
    constexpr uint32_t DISTANCE_TOP = 1u << 17;
    return uint64_t(key.lap) << 48 | uint64_t(uint16_t(key.target) ^ 0x8000u) << 32 |
           uint32_t(DISTANCE_TOP - uint32_t(key.distance));
}

// The order the exchanges last gave on each page: the two pages hold the
// cars a frame apart, and cars close together can stand in one order on one
// page and in the other on the other, frame after frame.
struct PageOrder {
    int cars;  // 0 until the exchanges ran on the page
    int16_t order[CAR_COUNT];
};
PageOrder page_orders[2];

// 1 when the kept order, of as many cars, puts the numbers in strictly
// falling order. Between distinct numbers the exchanges give exactly that
// order whatever order they start from; equal numbers are left to the
// exchanges, whose order among equals depends on where each car starts.
bool still_in_order(const PageOrder& kept, int last, const uint64_t* numbers) {
    if (kept.cars != last + 1) return false;
    for (int r = 0; r < last; ++r)
        if (numbers[kept.order[r]] <= numbers[kept.order[r + 1]]) return false;
    return true;
}

}  // namespace

int16_t is_ahead(int16_t a, int16_t b, int16_t c) { return key_ahead(rank_key(a, c), rank_key(b, c)); }

void update_ranks(int16_t count, int16_t c) {
    TrackSight sights[CAR_COUNT];
    for (int16_t k = 0; k <= count; ++k) sights[k] = track_sight(car_table[k], c);
    update_ranks_seen(count, c, sights);
}

void update_ranks_seen(int16_t count, int16_t c, const TrackSight* sights) {
    const int last = count;
    // A car alone leads.
    if (last == 0) {
        car_table[0].rank = 1;
        return;
    }
    uint64_t numbers[CAR_COUNT];
    for (int m = 0; m <= last; ++m) numbers[m] = rank_number(rank_key(int16_t(m), sights[m]));
    PageOrder& kept = page_orders[c != 0 ? 1 : 0];
    if (!still_in_order(kept, last, numbers)) {
        // Each car's key once, then the same exchanges as comparing the cars.
        int16_t* order = kept.order;
        for (int m = 0; m <= last; ++m) order[m] = int16_t(m);
        for (int i = 0; i < last; ++i) {
            for (int j = i + 1; j <= last; ++j) {
                if (numbers[j] > numbers[i]) {
                    std::swap(numbers[i], numbers[j]);
                    std::swap(order[i], order[j]);
                }
            }
        }
        kept.cars = last + 1;
    }
    for (int m = 0; m <= last; ++m) car_table[kept.order[m]].rank = int16_t(m + 1);
}

void penalty_stop(int16_t k) {
    CarRecord& car = car_table[k];
    if (car.lap <= 1) return;
    if (car.penalty_end == 0 || car.speed > 0) car.penalty_end = uint16_t(race_clock + PENALTY_TICKS);
    input_bits |= IN_BRAKE;
    if (race_clock >= car.penalty_end) car.flying_start = 0;
    race_message(MSG_PENALTY_STOP, car.car_number, uint16_t(car.penalty_end - race_clock));
}

void finish_bookkeeping(int16_t course, int16_t count) {
    CourseRecord& rec = course_table[course];
    const uint16_t laps = rec.race_laps;

    for (int16_t m = 1; m <= count + 1; ++m) {
        int16_t k = -1;
        for (int16_t j = 0; j <= count; ++j)
            if (car_table[j].rank == m) k = j;
        if (k < 0) continue;
        for (int16_t r = 0; r <= RANK_ROWS - 1; ++r) {
            if (r >= int16_t(laps) && r != RANK_ROW_GOAL) continue;
            for (int16_t e = 0; e <= count; ++e) {
                if (ranking_table[r][e] == k) break;
                if (ranking_table[r][e] < 0) {
                    ranking_table[r][e] = k;
                    break;
                }
            }
        }
    }

    if (uint16_t(rec.best_rank) > uint16_t(car_table[0].rank)) rec.best_rank = car_table[0].rank;

    for (int16_t k = 0; k <= count; ++k) {
        const CarRecord& car = car_table[k];
        const uint16_t total = car.lap_clock[laps];
        if (total < rec.record_total) {
            rec.record_total = total;
            rec.record_total_car = k;
            rec.record_total_reserved = 0;
            for (uint16_t l = 1; l <= laps; ++l) rec.record_splits[l - 1] = lap_time(car, l);
        }
    }

    const CarRecord& player = car_table[0];
    const uint16_t total = player.lap_clock[laps];
    if (total < rec.best_total) {
        rec.best_total = total;
        rec.best_total_reserved = 0;
        for (uint16_t l = 1; l <= laps; ++l) rec.best_splits[l - 1] = lap_time(player, l);
        std::memcpy(rec.best_ranking, ranking_table, sizeof(ranking_table));
    }
}
