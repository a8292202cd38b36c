// replay_load over arbitrary contents of zoltvtr.NNN: the result codes, the
// frames delivered by replay_get_frame until ERR_REPLAY_END (exactly the
// file's data part, at most 32768), and nothing written past the buffer.
// An input whose first data byte is odd is also tried with its data part
// repeated beyond the buffer's 32768 bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/buffered_file.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "fuzz_support.h"
#include "input/input.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/replay.h"

namespace {

constexpr int16_t COURSE = 3;
constexpr const char* FILE_NAME = "zoltvtr.003";
constexpr uint16_t GUARD_BYTES = 64;
constexpr uint8_t GUARD_FILL = 0xC3;
constexpr InputBits KEPT_BITS = 0x5A00;
constexpr size_t FRAMES_AT_ENDS = 64;

bool header_matches(const uint8_t* data, size_t size) {
    static const uint8_t head[14] = {'Z', 'O', 'L', 'T', 'R', 'A', 'X', 'V', 'T', 'R', 0x1A, '0', '8', '3'};
    return size >= REPLAY_HEADER_BYTES && std::memcmp(data, head, sizeof head) == 0 &&
           (data[14] | data[15] << 8) == COURSE;
}

// Loads `file` as the course's replay into a fresh buffer with a guard block
// just above it; gives the result after checking it and the frames (with
// `skip_middle`, the first and the last FRAMES_AT_ENDS of them only, the
// cursor moved on in between).
int16_t check_load(const uint8_t* file, size_t size, bool skip_middle) {
    fuzz_put(FILE_NAME, file, size);
    // Blocks are carved downwards: the guard lies just above the buffer.
    fuzz_fresh_heap();
    replay_buffer = 0;
    replay_length = 0;
    const uint16_t guard = mem_alloc(GUARD_BYTES);
    if (guard == 0 || replay_rewind().is_null()) __builtin_trap();
    if (uint32_t(replay_buffer) + REPLAY_BUFFER_BYTES / 16 + 1 != guard) __builtin_trap();
    far_fill(guard, 0, GUARD_FILL, GUARD_BYTES);
    const uint16_t guard_in_use = peekw(uint16_t(guard - 1), 0);
    const uint16_t guard_next = peekw(uint16_t(guard - 1), 2);
    replay_cursor = 1234;

    const int16_t r = replay_load(COURSE);
    if (file_handle != -1) __builtin_trap();
    const int16_t expected = size < REPLAY_HEADER_BYTES    ? ERR_READ_SHORT
                             : !header_matches(file, size) ? ERR_BAD_FORMAT
                                                           : 0;
    if (r != expected) __builtin_trap();
    if (peekw(uint16_t(guard - 1), 0) != guard_in_use || peekw(uint16_t(guard - 1), 2) != guard_next) __builtin_trap();
    const uint8_t* guard_bytes = far_ram(guard, 0);
    for (uint16_t i = 0; i < GUARD_BYTES; ++i)
        if (guard_bytes[i] != GUARD_FILL) __builtin_trap();
    if (r != 0) return r;

    const size_t data_part = size - REPLAY_HEADER_BYTES;
    const size_t frames = data_part < REPLAY_BUFFER_BYTES ? data_part : REPLAY_BUFFER_BYTES;
    if (replay_cursor != 0 || replay_length != frames) __builtin_trap();
    size_t got = 0;
    for (;;) {
        input_bits = KEPT_BITS;
        const int16_t f = replay_get_frame();
        if (f == ERR_REPLAY_END) {
            if (input_bits != KEPT_BITS) __builtin_trap();
            break;
        }
        if (f != 0 || got >= frames || input_bits != file[REPLAY_HEADER_BYTES + got]) __builtin_trap();
        ++got;
        if (skip_middle && got == FRAMES_AT_ENDS && frames > 2 * FRAMES_AT_ENDS) {
            if (replay_cursor != got) __builtin_trap();
            got = frames - FRAMES_AT_ENDS;
            replay_cursor = uint16_t(got);
        }
    }
    if (got != frames || replay_cursor > REPLAY_BUFFER_BYTES) __builtin_trap();
    // Once past the end it stays there.
    if (replay_get_frame() != ERR_REPLAY_END) __builtin_trap();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    if (check_load(data, size, false) != 0 || size == REPLAY_HEADER_BYTES || !(data[REPLAY_HEADER_BYTES] & 1)) return 0;

    static std::vector<uint8_t> long_file;
    const size_t data_part = size - REPLAY_HEADER_BYTES;
    const size_t long_size = REPLAY_HEADER_BYTES + REPLAY_BUFFER_BYTES - 8 + data[REPLAY_HEADER_BYTES] / 8;
    // The data part once, then what is filled copied on in doubling runs:
    // each run is a whole number of periods.
    long_file.resize(long_size);
    std::memcpy(long_file.data(), data, std::min(size, long_size));
    for (size_t filled = std::min(data_part, long_size - REPLAY_HEADER_BYTES);
         REPLAY_HEADER_BYTES + filled < long_size;) {
        const size_t run = std::min(filled, long_size - REPLAY_HEADER_BYTES - filled);
        std::memcpy(long_file.data() + REPLAY_HEADER_BYTES + filled, long_file.data() + REPLAY_HEADER_BYTES, run);
        filled += run;
    }
    check_load(long_file.data(), long_file.size(), true);
    return 0;
}
