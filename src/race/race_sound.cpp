#include "race/race_sound.h"

#include <initializer_list>

#include "course/course_map.h"
#include "course/course_view.h"
#include "race/laps.h"
#include "race/race_loop.h"
#include "records/record_book.h"

namespace {

// Cars farther from the camera than this are not heard.
constexpr uint16_t EARSHOT_PIXELS = 480;

struct CarBefore {
    int16_t speed;
    int16_t rebound;
    uint16_t lap;
};
CarBefore cars_before[CAR_COUNT];

uint16_t magnitude(int32_t v) { return uint16_t(v < 0 ? -v : v); }

uint16_t camera_distance(int16_t k, int16_t d) { return magnitude(wrap_dy(car_table[k].y[d], race_state.view_y[d])); }

// A wall turns the speed round and starts a rebound; the rebound's own
// decay ends at 0 without changing the sign.
bool hit_wall(int16_t k) {
    const CarRecord& car = car_table[k];
    const CarBefore& before = cars_before[k];
    return car.rebound != 0 && (before.rebound == 0 || (before.speed < 0) != (car.speed < 0));
}

// The engine of car k at `distance` pixels from the camera.
EngineSound engine_of(int16_t k, uint16_t distance) {
    const CarRecord& car = car_table[k];
    EngineSound e;
    e.speed = car.speed;
    e.load = car.rebound ? LOAD_COAST : load_in(race_car_controls[k]);
    // The slow ground caps the speed at a quarter of the top speed.
    e.grass = car.speed_cap == car.top_speed / 4;
    e.sliding = car.skid != 0 || car.spin != 0;
    e.distance = distance;
    return e;
}

// The player's last crossing of the line: a finish sting, brighter when
// first past it.
void finish_sting(int16_t course) {
    const uint16_t laps = course_table[course].race_laps;
    if (!(cars_before[0].lap <= laps && car_table[0].lap > laps)) return;
    sound_effect(ranking_table[RANK_ROW_GOAL][0] == 0 ? EFFECT_FINISH_FIRST : EFFECT_FINISH);
}

}  // namespace

InputBits race_car_controls[CAR_COUNT];

int16_t followed_car(int16_t view, int16_t opponent_count) { return view <= opponent_count ? view : -1; }

EngineLoad load_in(InputBits bits) {
    if (bits & IN_BRAKE) return LOAD_BRAKE;
    return (bits & IN_ACCEL) ? LOAD_THROTTLE : LOAD_COAST;
}

void race_sound_before(int16_t opponent_count) {
    for (int16_t k = 0; k <= opponent_count; ++k) {
        const CarRecord& car = car_table[k];
        cars_before[k] = {car.speed, car.rebound, car.lap};
        race_car_controls[k] = 0;
    }
}

void race_sound_frame(int16_t course, int16_t opponent_count, int16_t view, int16_t d) {
    uint16_t distance[CAR_COUNT];
    for (int16_t k = 0; k <= opponent_count; ++k) distance[k] = camera_distance(k, d);
    // The near car: the one followed, else the nearest; the far one: the
    // nearest other car within earshot.
    const int16_t followed = followed_car(view, opponent_count);
    int16_t near = followed, far = -1;
    for (int16_t k = 0; k <= opponent_count; ++k) {
        if (k == near || !car_table[k].active || distance[k] > EARSHOT_PIXELS) continue;
        if (near < 0 || (followed < 0 && distance[k] < distance[near])) {
            far = near;
            near = k;
        } else if (far < 0 || distance[k] < distance[far]) {
            far = k;
        }
    }
    if (near < 0) {
        sound_engine_off();
    } else {
        const EngineSound near_engine = engine_of(near, distance[near]);
        const EngineSound far_engine = far >= 0 ? engine_of(far, distance[far]) : EngineSound{};
        sound_engines(near_engine, far >= 0 ? &far_engine : nullptr);
        for (int16_t k : {near, far}) {
            if (k < 0 || !hit_wall(k)) continue;
            const int32_t heard = int32_t(magnitude(car_table[k].speed)) * (EARSHOT_PIXELS - distance[k]);
            sound_effect(EFFECT_WALL, int16_t(heard / EARSHOT_PIXELS));
            break;
        }
    }
    finish_sting(course);
}
