#include "records/replay.h"

#include <cstring>

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "input/input.h"
#include "machine/bus.h"
#include "records/record_book.h"
#include "records/safe_replace.h"

uint16_t replay_buffer = 0;
uint16_t replay_cursor = 0;
uint16_t replay_length = 0;

namespace {

// The header of the file being saved, or read last.
ReplayHeader replay_header;

constexpr char REPLAY_MAGIC[11] = {'Z', 'O', 'L', 'T', 'R', 'A', 'X', 'V', 'T', 'R', 0x1A};
constexpr char REPLAY_VERSION[3] = {'0', '8', '3'};
// A save's temporary file and recovery copy (records/safe_replace.h); the
// recovery copy's header names its course.
constexpr const char* REPLAY_TEMP_NAME = "zoltvtr.tmp";
constexpr const char* REPLAY_RECOVERY_NAME = "zoltvtr.$$$";
constexpr const char* REPLAY_ASIDE_NAME = "zoltvtr.bad";
// The first reserved word holds the number of program-driven cars of the
// recorded race plus one; 0 (a file from before it was kept) means unknown.
constexpr size_t OPPONENTS_AT = 0;
constexpr int16_t OPPONENTS_MAX = 3;

void beside_program_copy(const char* name, char (&path)[PATH_BYTES]) {
    std::strncpy(path, beside_program(name), PATH_BYTES - 1);
    path[PATH_BYTES - 1] = 0;
}

// "zoltvtr.NNN" for the course, beside the program, copied into `path`.
void replay_path(int16_t course, char (&path)[PATH_BYTES]) {
    char name[] = "zoltvtr.000";
    const uint16_t n = uint16_t(course);
    name[8] = char('0' + n / 100 % 10);
    name[9] = char('0' + n / 10 % 10);
    name[10] = char('0' + n % 10);
    beside_program_copy(name, path);
}

void fill_header(int16_t course, int16_t opponent_count) {
    std::memcpy(replay_header.magic, REPLAY_MAGIC, sizeof(REPLAY_MAGIC));
    std::memcpy(replay_header.version, REPLAY_VERSION, sizeof(REPLAY_VERSION));
    replay_header.course = uint16_t(course);
    std::memset(replay_header.reserved, 0, sizeof(replay_header.reserved));
    const uint16_t stored = uint16_t(opponent_count + 1);
    replay_header.reserved[OPPONENTS_AT] = uint8_t(stored & 0xFF);
    replay_header.reserved[OPPONENTS_AT + 1] = uint8_t(stored >> 8);
}

// The bytes of the header in file order (little-endian course word).
void header_bytes(uint8_t (&bytes)[REPLAY_HEADER_BYTES]) {
    std::memcpy(bytes, replay_header.magic, 11);
    std::memcpy(bytes + 11, replay_header.version, 3);
    bytes[14] = uint8_t(replay_header.course & 0xFF);
    bytes[15] = uint8_t(replay_header.course >> 8);
    std::memcpy(bytes + 16, replay_header.reserved, 16);
}

// Reads the 32 header bytes of the open file into replay_header. False
// when fewer are there.
bool read_header() {
    uint8_t bytes[REPLAY_HEADER_BYTES];
    if (file_read(REPLAY_HEADER_BYTES, bytes) < REPLAY_HEADER_BYTES) return false;
    std::memcpy(replay_header.magic, bytes, 11);
    std::memcpy(replay_header.version, bytes + 11, 3);
    replay_header.course = uint16_t(bytes[14] | bytes[15] << 8);
    std::memcpy(replay_header.reserved, bytes + 16, 16);
    return true;
}

bool header_is(int16_t course) {
    return std::memcmp(replay_header.magic, REPLAY_MAGIC, 11) == 0 &&
           std::memcmp(replay_header.version, REPLAY_VERSION, 3) == 0 && replay_header.course == uint16_t(course);
}

// Finishes a save that was cut short: a recovery copy is complete and goes
// in place of its course's file; the temporary file is never the only copy.
SafeReplaceNames save_names() {
    SafeReplaceNames names;
    beside_program_copy(REPLAY_TEMP_NAME, names.temp);
    beside_program_copy(REPLAY_RECOVERY_NAME, names.recovery);
    beside_program_copy(REPLAY_ASIDE_NAME, names.aside);
    return names;
}

void finish_interrupted_save() {
    const SafeReplaceNames names = save_names();
    bool header = false;
    if (safe_replace_open_recovery(names)) {
        header = read_header();
        file_close();
    }
    const int16_t course = int16_t(replay_header.course);
    if (!header || course < 0 || course >= COURSE_COUNT || !header_is(course)) {
        safe_replace_set_aside(names);  // nothing a save of ours made, or nothing to read
        return;
    }
    char path[PATH_BYTES];
    replay_path(course, path);
    safe_replace_commit(names, path);
}

// The header and the recorded frames.
bool write_replay_body() {
    uint8_t bytes[REPLAY_HEADER_BYTES];
    header_bytes(bytes);
    if (!file_write(REPLAY_HEADER_BYTES, bytes)) return false;
    return replay_cursor == 0 || file_write(replay_cursor, FarPtr{replay_buffer, 0});
}

}  // namespace

void replay_reset() {
    replay_buffer = 0;
    replay_cursor = 0;
    replay_length = 0;
    replay_header = ReplayHeader{};
}

FarPtr replay_rewind() {
    if (replay_buffer == 0) replay_buffer = mem_alloc(REPLAY_BUFFER_BYTES);
    replay_cursor = 0;
    return replay_buffer == 0 ? FarPtr{} : FarPtr{replay_buffer, 0};
}

void replay_put_frame() {
    if (replay_buffer == 0 || replay_cursor >= REPLAY_BUFFER_BYTES) return;
    pokeb(replay_buffer, replay_cursor, uint8_t(input_bits & 0xFF));
    ++replay_cursor;
    replay_length = replay_cursor;
}

int16_t replay_get_frame() {
    // Bytes beyond the recording are left over from older races: not input.
    if (replay_buffer == 0 || replay_cursor >= replay_length) return ERR_REPLAY_END;
    input_bits = peekb(replay_buffer, replay_cursor);
    ++replay_cursor;
    return 0;
}

int16_t replay_save(int16_t course, int16_t opponent_count) {
    finish_interrupted_save();
    char path[PATH_BYTES];
    replay_path(course, path);
    fill_header(course, opponent_count);
    return safe_replace(path, save_names(), write_replay_body, int32_t(REPLAY_HEADER_BYTES) + replay_cursor);
}

int16_t replay_load(int16_t course) {
    finish_interrupted_save();
    char path[PATH_BYTES];
    replay_path(course, path);
    if (!file_ropen(path)) return ERR_FILE_MISSING;
    // A file that is no replay of the course is said, and left as it is.
    if (!read_header()) {
        file_close();
        sys_error_line({path, " is no replay: shorter than a replay's header"});
        return ERR_READ_SHORT;
    }
    if (!header_is(course)) {
        file_close();
        sys_error_line({path, " is no replay of this course: its header is another's"});
        return ERR_BAD_FORMAT;
    }

    if (replay_buffer == 0) replay_rewind();
    if (replay_buffer == 0) {
        file_close();
        return ERR_NO_MEMORY;
    }
    // A longer data part than the recorder can make gives its first 32768 frames.
    const int32_t size = file_size();
    uint32_t frames = size > int32_t(REPLAY_HEADER_BYTES) ? uint32_t(size) - REPLAY_HEADER_BYTES : 0;
    if (frames > REPLAY_BUFFER_BYTES) frames = REPLAY_BUFFER_BYTES;
    if (size < int32_t(REPLAY_HEADER_BYTES) || file_read_far(FarPtr{replay_buffer, 0}, frames) < frames) {
        file_close();
        return ERR_READ_SHORT;
    }
    file_close();
    replay_cursor = 0;
    replay_length = uint16_t(frames);
    return 0;
}

int16_t replay_opponents(int16_t course, int16_t fallback) {
    finish_interrupted_save();
    char path[PATH_BYTES];
    replay_path(course, path);
    if (!file_ropen(path)) return fallback;
    const bool header = read_header();
    file_close();
    if (!header || !header_is(course)) return fallback;
    const uint16_t stored =
        uint16_t(replay_header.reserved[OPPONENTS_AT] | replay_header.reserved[OPPONENTS_AT + 1] << 8);
    if (stored == 0 || stored > uint16_t(OPPONENTS_MAX + 1)) return fallback;
    return int16_t(stored - 1);
}

uint16_t replay_files_present() {
    finish_interrupted_save();
    uint16_t mask = 0;
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        char path[PATH_BYTES];
        replay_path(k, path);
        if (file_exist(path)) mask = uint16_t(mask | 1u << k);
    }
    return mask;
}
