#include "records/replay.h"

#include <cstring>

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/memory_blocks.h"
#include "files/result_codes.h"
#include "input/input.h"
#include "machine/bus.h"
#include "records/record_book.h"

uint16_t replay_buffer = 0;
uint16_t replay_cursor = 0;
uint16_t replay_length = 0;
ReplayHeader replay_header;

namespace {

constexpr char REPLAY_MAGIC[11] = {'Z', 'O', 'L', 'T', 'R', 'A', 'X', 'V', 'T', 'R', 0x1A};
constexpr char REPLAY_VERSION[3] = {'0', '8', '3'};
// The new file is written under this name and renamed when complete.
constexpr const char* REPLAY_TEMP_NAME = "zoltvtr.tmp";
constexpr size_t PATH_BYTES = 128;

// "zoltvtr.NNN" for the course, beside the program, copied into `path`.
void replay_path(int16_t course, char (&path)[PATH_BYTES]) {
    char name[] = "zoltvtr.000";
    const uint16_t n = uint16_t(course);
    name[8] = char('0' + n / 100 % 10);
    name[9] = char('0' + n / 10 % 10);
    name[10] = char('0' + n % 10);
    std::strncpy(path, beside_program(name), PATH_BYTES - 1);
    path[PATH_BYTES - 1] = 0;
}

void fill_header(int16_t course) {
    std::memcpy(replay_header.magic, REPLAY_MAGIC, sizeof(REPLAY_MAGIC));
    std::memcpy(replay_header.version, REPLAY_VERSION, sizeof(REPLAY_VERSION));
    replay_header.course = uint16_t(course);
    std::memset(replay_header.reserved, 0, sizeof(replay_header.reserved));
}

// The bytes of the header in file order (little-endian course word).
void header_bytes(uint8_t (&bytes)[REPLAY_HEADER_BYTES]) {
    std::memcpy(bytes, replay_header.magic, 11);
    std::memcpy(bytes + 11, replay_header.version, 3);
    bytes[14] = uint8_t(replay_header.course & 0xFF);
    bytes[15] = uint8_t(replay_header.course >> 8);
    std::memcpy(bytes + 16, replay_header.reserved, 16);
}

// Writes the header and the recorded frames to a newly created file.
int16_t write_replay_file(const char* path, int16_t course) {
    if (!file_create(path)) return ERR_CREATE_FAILED;
    fill_header(course);
    uint8_t bytes[REPLAY_HEADER_BYTES];
    header_bytes(bytes);
    bool ok = file_write(REPLAY_HEADER_BYTES, bytes) != 0;
    if (ok && replay_cursor > 0) ok = file_write(replay_cursor, FarPtr{replay_buffer, 0}) != 0;
    const bool closed = file_close() != 0;
    if (!ok || !closed) return ERR_WRITE_FAILED;
    // The file must hold every byte before it may replace the old one.
    if (!file_ropen(path)) return ERR_WRITE_FAILED;
    const int32_t size = file_size();
    file_close();
    return size == int32_t(REPLAY_HEADER_BYTES) + replay_cursor ? 0 : ERR_WRITE_FAILED;
}

}  // namespace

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

int16_t replay_save(int16_t course) {
    char path[PATH_BYTES];
    char temp[PATH_BYTES];
    replay_path(course, path);
    std::strncpy(temp, beside_program(REPLAY_TEMP_NAME), PATH_BYTES - 1);
    temp[PATH_BYTES - 1] = 0;

    const int16_t written = write_replay_file(temp, course);
    if (written != 0) {
        sys_delete(temp);
        return written;
    }
    sys_delete(path);
    if (sys_rename(temp, path) != 0) return ERR_WRITE_FAILED;
    return 0;
}

int16_t replay_load(int16_t course) {
    char path[PATH_BYTES];
    replay_path(course, path);
    if (!file_ropen(path)) return ERR_FILE_MISSING;

    uint8_t bytes[REPLAY_HEADER_BYTES];
    if (file_read(REPLAY_HEADER_BYTES, bytes) < REPLAY_HEADER_BYTES) {
        file_close();
        return ERR_READ_SHORT;
    }
    std::memcpy(replay_header.magic, bytes, 11);
    std::memcpy(replay_header.version, bytes + 11, 3);
    replay_header.course = uint16_t(bytes[14] | bytes[15] << 8);
    std::memcpy(replay_header.reserved, bytes + 16, 16);
    if (std::memcmp(replay_header.magic, REPLAY_MAGIC, 11) != 0 ||
        std::memcmp(replay_header.version, REPLAY_VERSION, 3) != 0 || replay_header.course != uint16_t(course)) {
        file_close();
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

uint16_t replay_files_present() {
    uint16_t mask = 0;
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        char path[PATH_BYTES];
        replay_path(k, path);
        if (file_exist(path)) mask = uint16_t(mask | 1u << k);
    }
    return mask;
}
