#include <cstring>

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/result_codes.h"
#include "graphics/patterns.h"
#include "machine/bus.h"
#include "records/record_book.h"
#include "records/safe_replace.h"

namespace {

bool slot_ok(int16_t s) { return s >= 1 && s <= CAR_COUNT; }

// Whether the race can use the course without reading or writing outside
// its tables or dividing by zero. Cars 0..3 can race; the others need only
// no slot beyond the grid.
bool course_definition_ok(const CourseRecord& c) {
    for (int16_t k = 0; k < CAR_COUNT; ++k) {
        const int16_t s = c.start_slot[k];
        if (k <= 3 ? !slot_ok(s) : s > CAR_COUNT) return false;
    }
    if (c.race_laps < 1 || c.race_laps > LAPS_MAX) return false;
    if (c.overlay_count > OVERLAYS_MAX) return false;
    for (int16_t i = 0; i < c.overlay_count; ++i) {
        const OverlayRecord& o = c.overlays[i];
        if (o.gate_count > GATES_MAX) return false;
        if (o.first_row < 0 || o.first_row > o.last_row || o.last_row >= 512) return false;
    }
    return true;
}

// A car's pictures: pattern_base + steer / 8, one per steering step.
constexpr int16_t CAR_PICTURES = 32;
// The grid list, the messages and the ranking show the number in two digits.
constexpr int16_t CAR_NUMBER_MAX = 99;
// The view follows a car by at most one map row a frame: speeds stay below 64.
constexpr int16_t CAR_SPEED_LIMIT = 64;

bool speed_ok(int16_t v) { return v >= 0 && v < CAR_SPEED_LIMIT; }

// Whether the race can draw and move the car without reading outside the
// pattern bank or outrunning the view. A speed added while accelerating is
// not cut back to 0, so a negative one could outgrow the limit backwards.
bool car_definition_ok(const CarRecord& car) {
    if (car.pattern_base < 0 || car.pattern_base > int16_t(PATTERN_LIMIT) - CAR_PICTURES) return false;
    if (car.car_number < 0 || car.car_number > CAR_NUMBER_MAX) return false;
    if (!speed_ok(car.top_speed)) return false;
    for (int16_t a : car.accel_table)
        if (!speed_ok(a)) return false;
    return true;
}

// The screens show the texts as C strings: one that fills its field with no
// NUL would run on into the next fields, and past the table for the last
// record. Its last byte becomes the terminator.
template <size_t N>
void terminate_text(char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) text[N - 1] = 0;
}

// A name beside the book: the same path with the extension `ext` (".xxx").
bool sibling_name(char* out, const char* path, const char* ext) {
    const size_t len = std::strlen(path);
    size_t stem = len;
    for (size_t i = len; i > 0; --i) {
        const char ch = path[i - 1];
        if (ch == '.') {
            stem = i - 1;
            break;
        }
        if (ch == '\\' || ch == '/' || ch == ':') break;
    }
    const size_t ext_len = std::strlen(ext);
    if (stem + ext_len + 1 > PATH_BYTES) return false;
    std::memcpy(out, path, stem);
    std::memcpy(out + stem, ext, ext_len + 1);
    return true;
}

bool book_names(SafeReplaceNames& names, const char* path) {
    return sibling_name(names.temp, path, RECORD_BOOK_TEMP_EXTENSION) &&
           sibling_name(names.recovery, path, RECORD_BOOK_RECOVERY_EXTENSION) &&
           sibling_name(names.aside, path, RECORD_BOOK_ASIDE_EXTENSION);
}

bool cars_ok(const CarRecord (&cars)[CAR_COUNT]) {
    for (const CarRecord& car : cars)
        if (!car_definition_ok(car)) return false;
    return true;
}

// Whether the current file passes the checks a book passes when it loads
// (its whole size, every car one that can race), read beside the tables,
// which may hold records not yet saved.
bool current_file_is_book() {
    CourseRecord course;
    for (int16_t k = 0; k < COURSE_COUNT; ++k)
        if (file_read(sizeof course, &course) < sizeof course) return false;
    CarRecord cars[CAR_COUNT];
    return file_read(CAR_TABLE_BYTES, cars) == CAR_TABLE_BYTES && cars_ok(cars);
}

// Finishes a save that was cut short: a recovery copy that passes as a book
// is the newest book and goes in place of the book. Any other (a partial
// file an older save left under that name, something else put there) is set
// aside and the book kept. The temporary file is never the only copy and
// goes too. True when a good recovery copy is still there after (it could
// not be renamed).
bool finish_interrupted_save(const char* path, const SafeReplaceNames& names) {
    bool is_book = false;
    if (safe_replace_open_recovery(names)) {
        is_book = current_file_is_book();
        file_close();
    }
    if (!is_book) {
        safe_replace_set_aside(names);
        return false;
    }
    return !safe_replace_commit(names, path);
}

bool write_tables() { return file_write(COURSE_TABLE_BYTES, course_table) && file_write(CAR_TABLE_BYTES, car_table); }

}  // namespace

int16_t record_book_load(const char* path) {
    SafeReplaceNames names;
    const bool named = book_names(names, path);
    const bool recovery_left = named && finish_interrupted_save(path, names);
    // A folder where the recovery copy cannot be renamed still lets it be read.
    if (!file_ropen(path) && !(recovery_left && file_ropen(names.recovery))) return ERR_FILE_MISSING;
    if (file_read(COURSE_TABLE_BYTES, course_table) < COURSE_TABLE_BYTES ||
        file_read(CAR_TABLE_BYTES, car_table) < CAR_TABLE_BYTES) {
        file_close();
        return ERR_READ_SHORT;
    }
    file_close();
    // Every car can be in a race (the replay and view point lists name them
    // all): one that cannot be driven makes the book as unusable as a short one.
    if (!cars_ok(car_table)) return ERR_BAD_FORMAT;
    course_definitions_valid = 0;
    for (CarRecord& car : car_table) {
        terminate_text(car.car_name);
        terminate_text(car.car_team);
    }
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        CourseRecord& c = course_table[k];
        terminate_text(c.course_name);
        terminate_text(c.course_info);
        terminate_text(c.course_title);
        // The saved overlay addresses belong to an earlier run.
        for (OverlayRecord& ov : c.overlays) ov.overlay_data = FarAddress{0, 0};
        if (course_definition_ok(c)) {
            course_definitions_valid = uint16_t(course_definitions_valid | (1u << k));
        }
    }
    return 0;
}

int16_t record_book_save(const char* path) {
    SafeReplaceNames names;
    if (!book_names(names, path)) return ERR_CREATE_FAILED;
    // A recovery copy left by an earlier save goes in place first, so that
    // this save's own can take its name.
    finish_interrupted_save(path, names);
    return safe_replace(path, names, write_tables, int32_t(RECORD_BOOK_BYTES));
}
