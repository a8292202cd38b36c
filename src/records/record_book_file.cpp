#include <cstring>

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/result_codes.h"
#include "machine/bus.h"
#include "records/record_book.h"

namespace {

constexpr size_t PATH_MAX_BYTES = 128;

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

// The screens show the texts as C strings: one that fills its field with no
// NUL would run on into the next fields, and past the table for the last
// record. Its last byte becomes the terminator.
template <size_t N>
void terminate_text(char (&text)[N]) {
    if (std::memchr(text, 0, N) == nullptr) text[N - 1] = 0;
}

// The name the new book is written under before it replaces the old one:
// the same path with the extension "$$$".
bool replacement_name(char* out, const char* path) {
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
    if (stem + 5 > PATH_MAX_BYTES) return false;
    std::memcpy(out, path, stem);
    std::memcpy(out + stem, ".$$$", 5);
    return true;
}

}  // namespace

int16_t record_book_load(const char* path) {
    // A save puts its complete new book in place by deleting the old one and
    // renaming the new: between the two only the new one is there.
    char temp[PATH_MAX_BYTES];
    if (!file_ropen(path) && !(replacement_name(temp, path) && file_ropen(temp))) return ERR_FILE_MISSING;
    if (file_read(COURSE_TABLE_BYTES, course_table) < COURSE_TABLE_BYTES ||
        file_read(CAR_TABLE_BYTES, car_table) < CAR_TABLE_BYTES) {
        file_close();
        return ERR_READ_SHORT;
    }
    file_close();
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
    char temp[PATH_MAX_BYTES];
    if (!replacement_name(temp, path)) return ERR_CREATE_FAILED;
    if (!file_create(temp)) return ERR_CREATE_FAILED;
    bool written = file_write(COURSE_TABLE_BYTES, course_table) && file_write(CAR_TABLE_BYTES, car_table);
    // The buffer's last bytes reach the disk here; the size shows whether
    // they all did.
    if (written) {
        file_flush();
        written = file_size() == int32_t(RECORD_BOOK_BYTES);
    }
    file_close();
    if (!written) {
        sys_delete(temp);
        return ERR_WRITE_FAILED;
    }
    // The old book goes only once the new one is complete; a rename that
    // fails leaves the complete new book under the temporary name.
    sys_delete(path);
    if (sys_rename(temp, path) != 0) return ERR_WRITE_FAILED;
    return 0;
}
