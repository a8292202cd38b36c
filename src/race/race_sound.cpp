#include "race/race_sound.h"

#include "records/record_book.h"
#include "sound/sound.h"

int16_t heard_car(int16_t view, int16_t opponent_count) { return view <= opponent_count ? view : 0; }

HeardCar heard_before(int16_t k) { return {car_table[k].speed, car_table[k].rebound}; }

bool throttle_in(InputBits bits) { return (bits & (IN_ACCEL | IN_BRAKE)) == IN_ACCEL; }

void race_sound_frame(int16_t k, HeardCar before, bool throttle) {
    const CarRecord& car = car_table[k];
    sound_engine(car.speed, throttle);
    sound_tyres(car.skid != 0 || car.spin != 0);
    // A wall turns the speed round and starts a rebound; the rebound's own
    // decay ends at 0 without changing the sign.
    const bool hit = car.rebound != 0 && (before.rebound == 0 || (before.speed < 0) != (car.speed < 0));
    if (hit) sound_effect(EFFECT_WALL, car.speed < 0 ? int16_t(-car.speed) : car.speed);
}
