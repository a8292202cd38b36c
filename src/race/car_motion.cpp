#include "race/car_motion.h"

#include "course/course_map.h"
#include "input/input.h"
#include "panels/race_panels.h"
#include "race/laps.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"

const int16_t SINE_TABLE[320] = {
    0,    6,    13,   19,   25,   31,   38,   44,   50,   56,   62,   68,   74,   80,   86,   92,   98,   104,  109,
    115,  121,  126,  132,  137,  142,  147,  152,  157,  162,  167,  172,  177,  181,  185,  190,  194,  198,  202,
    206,  209,  213,  216,  220,  223,  226,  229,  231,  234,  237,  239,  241,  243,  245,  247,  248,  250,  251,
    252,  253,  254,  255,  255,  256,  256,  256,  256,  256,  255,  255,  254,  253,  252,  251,  250,  248,  247,
    245,  243,  241,  239,  237,  234,  231,  229,  226,  223,  220,  216,  213,  209,  206,  202,  198,  194,  190,
    185,  181,  177,  172,  167,  162,  157,  152,  147,  142,  137,  132,  126,  121,  115,  109,  104,  98,   92,
    86,   80,   74,   68,   62,   56,   50,   44,   38,   31,   25,   19,   13,   6,    0,    -6,   -13,  -19,  -25,
    -31,  -38,  -44,  -50,  -56,  -62,  -68,  -74,  -80,  -86,  -92,  -98,  -104, -109, -115, -121, -126, -132, -137,
    -142, -147, -152, -157, -162, -167, -172, -177, -181, -185, -190, -194, -198, -202, -206, -209, -213, -216, -220,
    -223, -226, -229, -231, -234, -237, -239, -241, -243, -245, -247, -248, -250, -251, -252, -253, -254, -255, -255,
    -256, -256, -256, -256, -256, -255, -255, -254, -253, -252, -251, -250, -248, -247, -245, -243, -241, -239, -237,
    -234, -231, -229, -226, -223, -220, -216, -213, -209, -206, -202, -198, -194, -190, -185, -181, -177, -172, -167,
    -162, -157, -152, -147, -142, -137, -132, -126, -121, -115, -109, -104, -98,  -92,  -86,  -80,  -74,  -68,  -62,
    -56,  -50,  -44,  -38,  -31,  -25,  -19,  -13,  -6,   0,    6,    13,   19,   25,   31,   38,   44,   50,   56,
    62,   68,   74,   80,   86,   92,   98,   104,  109,  115,  121,  126,  132,  137,  142,  147,  152,  157,  162,
    167,  172,  177,  181,  185,  190,  194,  198,  202,  206,  209,  213,  216,  220,  223,  226,  229,  231,  234,
    237,  239,  241,  243,  245,  247,  248,  250,  251,  252,  253,  254,  255,  255,  256,  256,
};

namespace {

void clear_steer_history(CarRecord& car) {
    for (int16_t& h : car.steer_history) h = 0;
}

uint16_t turn(uint16_t angle, int delta) { return uint16_t((angle + delta) & 0xFF); }

// Exactly one of rebound, spin or throttle decides the speed. The page c
// is a template argument here and below, so that each car field of a page
// is one fixed offset into the car.
template <int16_t c>
void update_speed(CarRecord& car) {
    if (car.rebound != 0) {
        if (car.speed > 0) {
            car.speed = int16_t(car.speed - REBOUND_DECAY);
            if (car.speed < 0) {
                car.speed = 0;
                car.rebound = 0;
            }
        } else {
            car.speed = int16_t(car.speed + REBOUND_DECAY);
            if (car.speed > 0) {
                car.speed = 0;
                car.rebound = 0;
            }
        }
        return;
    }
    if (car.spin != 0) {
        car.speed = int16_t(car.speed - SPIN_LOSS);
        if (car.speed <= 0) {
            car.speed = 0;
            car.skid = 0;
            car.spin = 0;
            clear_steer_history(car);
        }
        if (c == 1 && car.spin != 0) {
            const bool odd = (car.spin & 1) != 0;
            if (car.spin < 0) {
                car.steer = turn(car.steer, STEER_STEP);
                if (odd) car.heading = turn(car.heading, STEER_STEP);
                car.spin = int16_t(car.spin - 1);
            } else {
                car.steer = turn(car.steer, -STEER_STEP);
                if (odd) car.heading = turn(car.heading, -STEER_STEP);
                car.spin = int16_t(car.spin + 1);
            }
        }
        return;
    }
    if (input_bits & IN_BRAKE) {
        car.speed = int16_t(car.speed - BRAKE_LOSS);
        if (car.speed < 0) car.speed = 0;
    } else if (input_bits & IN_ACCEL) {
        car.speed = int16_t(car.speed + car.accel_table[car.accel_index & 15]);
        car.accel_index = uint16_t((car.accel_index + 1) & 15);
    } else if (c == 1) {
        car.speed = int16_t(car.speed - COAST_LOSS);
        if (car.speed < 0) car.speed = 0;
    }
    if (car.speed > car.speed_cap) car.speed = car.speed_cap;
}

// One steering decision from the controls, then grip or slide.
void steer_car(CarRecord& car) {
    int16_t decision = 0;
    if (input_bits & IN_LEFT) {
        car.steer = turn(car.steer, STEER_STEP);
        decision = -1;
    } else if (input_bits & IN_RIGHT) {
        car.steer = turn(car.steer, -STEER_STEP);
        decision = 1;
    }
    car.steer_history[car.steer_history_pos & 7] = decision;
    car.steer_history_pos = uint16_t((car.steer_history_pos + 1) & 7);

    int sum = 0;
    for (int16_t h : car.steer_history) sum += h;
    const int magnitude = sum < 0 ? -sum : sum;
    if (magnitude * car.speed > GRIP_LIMIT) {
        car.skid = int16_t(car.skid + 1);
        if (car.skid & 1) {
            if (input_bits & IN_LEFT) car.heading = turn(car.heading, STEER_STEP);
            if (input_bits & IN_RIGHT) car.heading = turn(car.heading, -STEER_STEP);
        }
        if (car.skid > SPIN_LIMIT) car.spin = sum < 0 ? -1 : 1;
    } else {
        car.skid = 0;
        car.heading = car.steer;
    }
}

// Fixed-point motion along the heading, 10 fraction bits.
template <int16_t c>
void move_car(CarRecord& car) {
    const uint16_t h = car.heading & 0xFF;
    int16_t v = int16_t(SINE_TABLE[h + 64] * car.speed + car.x_frac);
    int16_t x = int16_t(car.x[c] + (v >> 10));
    car.x_frac = uint16_t(v & 0x3FF);
    if (x < CAR_X_MIN) x = CAR_X_MIN;
    if (x > CAR_X_MAX) x = CAR_X_MAX;
    car.x[c] = x;

    v = int16_t(SINE_TABLE[h] * car.speed + car.y_frac);
    car.y[c] = int16_t(car.y[c] - (v >> 10));
    car.y_frac = uint16_t(v & 0x3FF);
}

// The gates of the overlay under the car change its level.
template <int16_t c>
void pass_gates(int16_t course, CarRecord& car) {
    constexpr int16_t p = 1 - c;
    car.level[c] = car.level[p];
    const int16_t ov = find_overlay(course, int16_t(wrap_y(car.y[c]) / TILE_SIZE));
    if (ov < 0) {
        car.level[c] = 0;
        return;
    }
    const OverlayRecord& overlay = course_table[course].overlays[ov];
    const int16_t gates = overlay.gate_count < GATES_MAX ? overlay.gate_count : GATES_MAX;
    for (int16_t g = 0; g < gates; ++g) {
        if (car.x[c] < overlay.gate_x_min[g] || car.x[c] > overlay.gate_x_max[g]) continue;
        const int16_t gy = overlay.gate_y[g];
        if (car.y[p] >= gy && car.y[c] < gy) car.level[c] = int16_t(car.level[c] + overlay.gate_delta[g]);
        if (car.y[p] < gy && car.y[c] >= gy) car.level[c] = int16_t(car.level[c] - overlay.gate_delta[g]);
    }
}

int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// A move that ends within the probe radius of a wall cell's centre touches
// it, whatever the segment test says: that test truncates the foot of its
// perpendicular and can miss a centre just beyond the end. A car let stop
// there, inside the wall cell, would touch it with every later move,
// forwards or rebounding, and stay in the wall for the rest of the race.
bool ends_near(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return mul32(cx - x, cx - x) + mul32(cy - y, cy - y) <= mul32(PROBE_RADIUS, PROBE_RADIUS);
}

// Highest class of the four cells (codes as box_cell_codes gives them, the
// start's cell first, then sx beside it, then sy across) whose centre the
// move from (x0, y0) to (x1, y1) passes within the probe radius of. Out of
// line: most moves meet road only, and the move's registers stay free of it.
[[gnu::noinline]] int16_t touched_class(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t sx, int16_t sy,
                                        const uint8_t codes[4]) {
    const int16_t cx = int16_t((x0 & 0xFFF0) + 8);
    const int16_t cy = int16_t((y0 & 0xFFF0) + 8);
    const int16_t dxs[4] = {0, sx, 0, sx};
    const int16_t dys[4] = {0, 0, sy, sy};
    int16_t result = 0;
    for (int16_t i = 0; i < 4; ++i) {
        const int16_t t = int16_t(codes[i] >> 6);
        if (t == 0 || t <= result) continue;
        const int16_t px = int16_t(cx + dxs[i]), py = int16_t(cy + dys[i]);
        if (segment_near_point(x0, y0, x1, y1, px, py, PROBE_RADIUS) || (t == CLASS_WALL && ends_near(x1, y1, px, py)))
            result = t;
    }
    return result;
}

// Inline in update_car: a call would save and restore every register the
// move holds.
template <int16_t c>
[[gnu::always_inline]] inline int16_t probe_walls_on(int16_t course, const CarRecord& car) {
    constexpr int16_t p = 1 - c;
    uint16_t dir = car.heading & 0xFF;
    if (car.speed < 0) dir ^= 128;
    const int16_t x0 = car.x[p], y0 = car.y[p], x1 = car.x[c], y1 = car.y[c];
    if (x0 == x1 && y0 == y1) return 0;
    const uint16_t q = dir / 64;
    const int16_t sx = (q == 0 || q == 3) ? 16 : -16;
    const int16_t sy = (q == 0 || q == 1) ? -16 : 16;

    // The cell of the start, the one beside it towards the move, and the
    // two beyond them across; the far row at the level the move ends on.
    uint8_t codes[4];
    box_cell_codes(course, x0, int16_t(x0 + sx), y0, int16_t(y0 + sy), car.level[p], car.level[c], codes);
    // Road in all four cells: nothing to touch.
    if (((codes[0] | codes[1] | codes[2] | codes[3]) >> 6) == 0) return 0;
    return touched_class(x0, y0, x1, y1, sx, sy, codes);
}

template <int16_t c>
void update_car_on(int16_t course, int16_t k, uint16_t& fastest_lap, int16_t live) {
    CarRecord& car = car_table[k];
    constexpr int16_t p = 1 - c;

    if (car.start_delay > race_clock) return;
    if (car.lap > course_table[course].race_laps && car.drawn[p] == 0) car.active = 0;
    if (car.active == 0) return;

    car.x[c] = car.x[p];
    car.y[c] = car.y[p];

    if (car.speed == 0) {
        car.skid = car.spin = car.rebound = 0;
        clear_steer_history(car);
    }

    if (car.skid != 0) {
        if (car.top_speed - SLIDE_CAP_DROP < car.speed_cap) car.speed_cap = int16_t(car.top_speed - SLIDE_CAP_DROP);
    } else {
        car.speed_cap = int16_t(car.speed_cap + CAP_RECOVERY);
        if (car.speed_cap > car.top_speed) car.speed_cap = car.top_speed;
    }

    update_speed<c>(car);

    if (race_clock == 0 && car.speed > 0) {
        car.flying_start = 1;
        if (k == 0) race_message(MSG_FLYING_START, car.car_number, 0);
    }

    if (car.speed > 0 && c == 1 && car.spin == 0) steer_car(car);

    move_car<c>(car);
    pass_gates<c>(course, car);

    switch (probe_walls_on<c>(course, car)) {
    case CLASS_SLOW: car.speed_cap = int16_t(car.top_speed / 4); break;
    case CLASS_WALL:
        // The move is undone, and with it any gate it crossed: the car has
        // not passed the line, so it keeps the level it had there. Raised
        // by a gate whose end meets the side of a bridge, a car sent back
        // into that side would stand inside a wall cell of its new level,
        // and every later move would touch it.
        car.rebound = 1;
        car.x[c] = car.x[p];
        car.y[c] = car.y[p];
        car.level[c] = car.level[p];
        car.x_frac = car.y_frac = 0;
        car.speed = int16_t(-car.speed);
        car.skid = car.spin = 0;
        clear_steer_history(car);
        break;
    default: break;
    }

    if (crosses_line(course_table[course], car, c)) count_lap(course, k, fastest_lap, live, c);
}

}  // namespace

void init_car(int16_t k, int16_t course) {
    CarRecord& car = car_table[k];
    const CourseRecord& rec = course_table[course];
    const int16_t s = rec.start_slot[k];
    car.rank = s;
    if (s >= 1 && s <= 8) {
        car.x[0] = car.x[1] = rec.grid_pos[s - 1].x;
        car.y[0] = car.y[1] = rec.grid_pos[s - 1].y;
        car.heading = car.steer = uint16_t(rec.grid_dir[s - 1] & 0xFF);
    }
    car.x_frac = car.y_frac = 0;
    car.wraps[0] = car.wraps[1] = 0;
    car.level[0] = car.level[1] = 0;
    car.speed = 0;
    // Every race starts from the open-road limit, so that a replay meets the
    // same cars as its recording whatever the last race left in speed_cap.
    car.speed_cap = car.top_speed;
    car.accel_index = 0;
    clear_steer_history(car);
    car.steer_history_pos = 0;
    car.skid = car.spin = car.rebound = 0;
    car.flying_start = 0;
    car.active = 1;
    car.penalty_end = 0;
    car.target = 0;
    car.lap = 1;
    car.lap_clock[0] = 0;
    for (int l = 1; l <= LAPS_MAX; ++l) car.lap_clock[l] = NO_TIME;
}

void update_car(int16_t course, int16_t k, uint16_t& fastest_lap, int16_t live, int16_t c) {
    if (c == 0)
        update_car_on<0>(course, k, fastest_lap, live);
    else
        update_car_on<1>(course, k, fastest_lap, live);
}

int16_t probe_walls(int16_t course, int16_t k, int16_t c) {
    return c == 0 ? probe_walls_on<0>(course, car_table[k]) : probe_walls_on<1>(course, car_table[k]);
}

int16_t segment_near_point(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t cx, int16_t cy, int16_t r) {
    int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t r2 = mul32(r, r);
    const bool x_major = (dy < 0 ? -dy : dy) <= (dx < 0 ? -dx : dx);
    // Major axis a, minor axis b; measured from the end with the lower major coordinate.
    int32_t da = x_major ? dx : dy;
    int32_t db = x_major ? dy : dx;
    int32_t ea, eb;
    if (da < 0) {
        ea = x_major ? cx - x1 : cy - y1;
        eb = x_major ? cy - y1 : cx - x1;
        da = -da;
        db = -db;
    } else {
        ea = x_major ? cx - x0 : cy - y0;
        eb = x_major ? cy - y0 : cx - x0;
    }
    if (da == 0) return mul32(ea, ea) + mul32(eb, eb) <= r2 ? 1 : 0;
    const int32_t u = mul32(da, mul32(da, ea) + mul32(db, eb)) / (mul32(da, da) + mul32(db, db));
    const int32_t v = mul32(u, db) / da;
    if (mul32(v - eb, v - eb) + mul32(u - ea, u - ea) > r2) return 0;
    if (u >= 0 && u <= da) return 1;
    if (u > da) {
        ea -= da;
        eb -= db;
    }
    return mul32(ea, ea) + mul32(eb, eb) <= r2 ? 1 : 0;
}
