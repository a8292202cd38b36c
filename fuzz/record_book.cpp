// record_book_load over arbitrary file contents: the result codes, then for a
// loaded book everything that later reads it (texts as C strings, times,
// the record page, the course definitions the race relies on, the map mask)
// and a save followed by a load giving the same tables.
#include <bitset>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "course/course_map.h"
#include "files/buffered_file.h"
#include "files/result_codes.h"
#include "fuzz_support.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "shell/record_screens.h"

namespace {

struct Tables {
    CourseRecord courses[COURSE_COUNT];
    CarRecord cars[CAR_COUNT];
};
static_assert(sizeof(Tables) == RECORD_BOOK_BYTES);

template <size_t N>
void terminated_copy(char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) text[N - 1] = 0;
}

// The file's first 21696 bytes as the tables must hold them: the overlay
// addresses cleared and a text that fills its field cut by its last byte.
const Tables& tables_from(const uint8_t* data) {
    static Tables want;
    std::memcpy(&want, data, sizeof want);
    for (CourseRecord& c : want.courses) {
        for (OverlayRecord& o : c.overlays) o.overlay_data = FarAddress{0, 0};
        terminated_copy(c.course_name);
        terminated_copy(c.course_info);
        terminated_copy(c.course_title);
    }
    for (CarRecord& car : want.cars) {
        terminated_copy(car.car_name);
        terminated_copy(car.car_team);
    }
    return want;
}

void expect_tables(const Tables& want) {
    if (std::memcmp(want.courses, course_table, sizeof course_table) != 0 ||
        std::memcmp(want.cars, car_table, sizeof car_table) != 0)
        __builtin_trap();
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz_machine();
    fuzz_fresh_heap();
    // Every course has a map file here, so the mask is the definitions' own.
    char name[] = "zoltmap.000";
    for (int k = 0; k < COURSE_COUNT; ++k) {
        std::snprintf(name + 8, 4, "%03d", k);
        const uint8_t row[40] = {};
        fuzz_put(name, row, sizeof row);
    }
}

template <size_t N>
void expect_terminated(const char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) __builtin_trap();
}

void expect_time_text(uint16_t t) {
    const char* s = format_time(t);
    if (std::strlen(s) != 8 || s[2] != '\'' || s[5] != '"') __builtin_trap();
    for (int i : {0, 1, 3, 4, 6, 7}) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        if (t == NO_TIME ? s[i] != '?' : !digit) __builtin_trap();
    }
}

template <size_t N>
void expect_times(const uint16_t (&times)[N]) {
    for (uint16_t t : times) expect_time_text(t);
}

// What the race needs of a course definition to stay inside its tables.
bool definition_sound(const CourseRecord& c) {
    for (int k = 0; k < CAR_COUNT; ++k) {
        const int16_t s = c.start_slot[k];
        if (s > CAR_COUNT || (k <= 3 && s < 1)) return false;
    }
    if (c.race_laps < 1 || c.race_laps > LAPS_MAX) return false;
    if (c.overlay_count > OVERLAYS_MAX) return false;
    for (int i = 0; i < c.overlay_count; ++i) {
        const OverlayRecord& o = c.overlays[i];
        if (o.gate_count > GATES_MAX) return false;
        if (o.first_row < 0 || o.first_row > o.last_row || o.last_row >= MAP_MAX_ROWS) return false;
    }
    return true;
}

// What the race needs of a car: its 32 pictures in the bank, a number of two
// digits, speeds from 0 to 63.
bool cars_sound(const uint8_t* data) {
    static CarRecord cars[CAR_COUNT];
    std::memcpy(cars, data + offsetof(Tables, cars), sizeof cars);
    for (const CarRecord& car : cars) {
        if (car.pattern_base < 0 || car.pattern_base > 512 - 32 || car.car_number < 0 || car.car_number > 99 ||
            car.top_speed < 0 || car.top_speed > 63)
            return false;
        for (int16_t a : car.accel_table)
            if (a < 0 || a > 63) return false;
    }
    return true;
}

// Every course's and car's texts; the times and the record page of
// `page_course` and the times of one car only (the courses and cars share
// that code, and one of each per input keeps inputs fast).
void check_loaded_book(int16_t page_course) {
    uint16_t sound = 0;
    for (int k = 0; k < COURSE_COUNT; ++k) {
        const CourseRecord& c = course_table[k];
        expect_terminated(c.course_name);
        expect_terminated(c.course_info);
        expect_terminated(c.course_title);
        for (const OverlayRecord& o : c.overlays)
            if (o.overlay_data.off != 0 || o.overlay_data.seg != 0) __builtin_trap();
        if (definition_sound(c)) sound = uint16_t(sound | (1u << k));
        if (k != page_course) continue;
        expect_time_text(c.record_lap);
        expect_times(c.record_by_lap);
        expect_time_text(c.best_lap);
        expect_times(c.best_by_lap);
        expect_time_text(c.record_total);
        expect_times(c.record_splits);
        expect_time_text(c.best_total);
        expect_times(c.best_splits);
        page_template_fill(int16_t(k));
        for (const auto& line : PAGE_TEMPLATE)
            if (line[PAGE_COLUMNS] != 0) __builtin_trap();
    }
    if (course_definitions_valid != sound) __builtin_trap();
    for (const CarRecord& car : car_table) {
        expect_terminated(car.car_name);
        expect_terminated(car.car_team);
    }
    expect_times(car_table[page_course % CAR_COUNT].lap_clock);
    // Every map is there, so the maps found are the sound courses: a mask's
    // answer depends on nothing else and is checked once.
    static std::bitset<size_t(1) << COURSE_COUNT> masks_checked;
    if (!masks_checked[course_definitions_valid]) {
        if (course_maps_present() != course_definitions_valid) __builtin_trap();
        masks_checked.set(course_definitions_valid);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    fuzz_store().remove("zolt.$$$");
    fuzz_put("zolt.dat", data, size);

    const int16_t r = record_book_load("zolt.dat");
    if (file_handle != -1) __builtin_trap();
    if (r != (size < RECORD_BOOK_BYTES ? ERR_READ_SHORT : cars_sound(data) ? 0 : ERR_BAD_FORMAT)) __builtin_trap();
    if (r != 0) return 0;
    const Tables& want = tables_from(data);
    expect_tables(want);
    check_loaded_book(int16_t(data[size - 1] % COURSE_COUNT));

    // The reloaded tables are again those the file's bytes make.
    const uint16_t valid = course_definitions_valid;
    if (record_book_save("zolt.dat") != 0) __builtin_trap();
    std::memset(course_table, 0x5A, sizeof course_table);
    std::memset(car_table, 0xA5, sizeof car_table);
    if (record_book_load("zolt.dat") != 0) __builtin_trap();
    expect_tables(want);
    if (course_definitions_valid != valid) __builtin_trap();
    return 0;
}
