#include "records/record_book.h"

#include <cstring>

#include "files/dos_calls.h"
#include "graphics/vsync.h"

CourseRecord course_table[COURSE_COUNT];
CarRecord car_table[CAR_COUNT];
// Until a book is loaded every definition counts as sound (tables filled by hand).
uint16_t course_definitions_valid = ALL_COURSES;

namespace {

char beside_buffer[PATH_BYTES];
char time_buffer[9];

void two_digits(char* at, uint16_t v) {
    at[0] = char('0' + v / 10 % 10);
    at[1] = char('0' + v % 10);
}

}  // namespace

const char* beside_program(const char* name) {
    // No path, or one too long for the buffer: a cut path could name
    // another file, and the empty name opens nothing.
    if (!program_path(beside_buffer)) {
        beside_buffer[0] = 0;
        return beside_buffer;
    }
    const size_t dir = size_t(path_file_part(beside_buffer) - beside_buffer);
    const size_t len = std::strlen(name);
    if (dir + len + 1 > PATH_BYTES) {
        beside_buffer[0] = 0;
        return beside_buffer;
    }
    std::memcpy(beside_buffer + dir, name, len + 1);
    return beside_buffer;
}

const char* format_time(uint16_t t) {
    if (t == NO_TIME) {
        std::memcpy(time_buffer, "?\?'?\?\"?\?", 9);
        return time_buffer;
    }
    const uint16_t minutes = uint16_t(t / TICKS_PER_MINUTE);
    const uint16_t rest = uint16_t(t % TICKS_PER_MINUTE);
    const uint16_t seconds = uint16_t(rest / TICKS_PER_SECOND);
    const uint16_t hundredths = uint16_t(rest % TICKS_PER_SECOND * 100 / TICKS_PER_SECOND);
    two_digits(time_buffer, minutes);
    time_buffer[2] = '\'';
    two_digits(time_buffer + 3, seconds);
    time_buffer[5] = '"';
    two_digits(time_buffer + 6, hundredths);
    time_buffer[8] = 0;
    return time_buffer;
}
