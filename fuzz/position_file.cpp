// load_track_points over arbitrary contents of zoltpos.NNN: the result code,
// the count (whole 4-byte records, at most 256) and the points; then the
// pilot and the ranking following the chain for a few steps on a loop of
// each shipped height, from the points themselves and from off the track.
#include <cstring>

#include "course/course_map.h"
#include "course/track_points.h"
#include "files/buffered_file.h"
#include "files/result_codes.h"
#include "fuzz_support.h"
#include "input/input.h"
#include "machine/machine.h"
#include "race/laps.h"
#include "race/opponent.h"
#include "records/record_book.h"

namespace {

constexpr int16_t COURSE = 14;
constexpr InputBits PILOT_BITS = IN_LEFT | IN_RIGHT | IN_ACCEL | IN_BRAKE;
constexpr InputBits EVENT_BITS = 0x00C0;

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz_machine();
    fuzz_fresh_heap();
}

int16_t word_at(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// One pilot step for car 1 on page 0: the target moves on by at most one
// and the bits are the pilot's own, the event flags kept.
void pilot_step(InputBits events) {
    CarRecord& car = car_table[1];
    const int16_t target = car.target;
    advance_target(1, 0);
    if (car.target != target && car.target != int16_t(target + 1)) __builtin_trap();
    input_bits = InputBits(events | 0x0F00);
    ai_drive(1, 0);
    if ((input_bits & EVENT_BITS) != events || (input_bits & ~(PILOT_BITS | EVENT_BITS)) != 0) __builtin_trap();
    if ((input_bits & IN_LEFT) && (input_bits & IN_RIGHT)) __builtin_trap();
    if (((input_bits & IN_ACCEL) != 0) == ((input_bits & IN_BRAKE) != 0)) __builtin_trap();
    const int16_t ahead = is_ahead(0, 1, 0);
    if (ahead != 0 && ahead != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    fuzz_put("zoltpos.014", data, size);
    std::memset(track_points, 0x77, sizeof track_points);

    const int16_t r = load_track_points(COURSE);
    if (file_handle != -1) __builtin_trap();
    const size_t whole = size / 4 < TRACK_POINTS_MAX ? size / 4 : TRACK_POINTS_MAX;
    if (r != (whole == 0 ? ERR_FILE_MISSING : 0)) __builtin_trap();
    if (r != 0) return 0;
    if (track_point_count != whole) __builtin_trap();
    for (size_t i = 0; i < whole; ++i)
        if (track_points[i].x != word_at(data + 4 * i) || track_points[i].y != word_at(data + 4 * i + 2))
            __builtin_trap();

    const uint16_t n = track_point_count;
    for (uint32_t rows : {256u, 512u}) {
        map_rows = rows;
        CarRecord& car = car_table[1];
        CarRecord& other = car_table[0];
        std::memset(&car, 0, sizeof car);
        std::memset(&other, 0, sizeof other);
        // Along the chain once round and on past the seam: at each point in turn,
        // heading taken from the file.
        for (uint16_t i = 0; i < n + 2; ++i) {
            const TrackPoint& p = track_points[i % n];
            car.x[0] = p.x;
            car.y[0] = p.y;
            car.heading = uint16_t(data[i % size]);
            car.skid = int16_t(i & 1);
            other.target = car.target;
            other.x[0] = int16_t(p.x + 3);
            other.y[0] = wrap_y(int32_t(p.y) + 5);
            pilot_step(InputBits((i & 3) << 6));
        }
        // From corners of the map, with targets at the ends of their range.
        for (int16_t target : {int16_t(0), int16_t(n), int16_t(-1), int16_t(32767), int16_t(-32768)}) {
            for (int16_t x : {int16_t(0), int16_t(639), int16_t(-32768)}) {
                car.target = target;
                car.x[0] = x;
                car.y[0] = int16_t(map_height() - 1);
                pilot_step(0);
            }
        }
    }
    return 0;
}
