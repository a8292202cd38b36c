#pragma once
// Replays: one control byte per race frame in a 32768-byte buffer, saved
// per course as zoltvtr.NNN beside the program.
#include <cstdint>

#include "machine/far_ptr.h"

constexpr uint16_t REPLAY_BUFFER_BYTES = 32768;
constexpr uint16_t REPLAY_HEADER_BYTES = 32;

#pragma pack(push, 1)
struct ReplayHeader {
    char magic[11];   // "ZOLTRAXVTR" 1Ah
    char version[3];  // "083"
    uint16_t course;
    uint8_t reserved[16];  // word 0: program-driven cars of the race + 1 (0: unknown); zero after
};
#pragma pack(pop)
static_assert(sizeof(ReplayHeader) == REPLAY_HEADER_BYTES);

extern uint16_t replay_buffer;  // segment of the buffer, 0 before the first rewind
extern uint16_t replay_cursor;  // next byte, 0..32768
extern uint16_t replay_length;  // frames the buffer holds: recorded or loaded

// As at program start: no buffer (for a new machine: the previous one's is
// forgotten, not freed), nothing recorded.
void replay_reset();

// Allocates the buffer on the first call; sets the cursor to 0. Null when
// no memory.
pc98::FarPtr replay_rewind();
// Records the low byte of input_bits (silently nothing when full).
void replay_put_frame();
// input_bits = the next stored byte; ERR_REPLAY_END (input_bits kept) past
// the last recorded or loaded frame.
int16_t replay_get_frame();
// 0, ERR_CREATE_FAILED or ERR_WRITE_FAILED; a failed save keeps the old
// file. The header keeps the number of program-driven cars of the race.
int16_t replay_save(int16_t course, int16_t opponent_count);
// 0, ERR_FILE_MISSING, ERR_READ_SHORT or ERR_BAD_FORMAT (ERR_NO_MEMORY when
// the buffer cannot be had). A data part over 32768 bytes loads its first 32768.
int16_t replay_load(int16_t course);
// The number of program-driven cars of the race in course's replay file, or
// `fallback` when the file does not say (made before it was kept) or cannot be read.
int16_t replay_opponents(int16_t course, int16_t fallback);
// Bit k set when course k's replay file exists. This, the load and the save
// first finish a save of a replay that was cut short.
uint16_t replay_files_present();
