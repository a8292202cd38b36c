#pragma once
// The one current file of the game's own file operations, read or written
// through a buffer that the caller provides (main: file_buffer_take).
// Only one current file can be open at a time.
#include <cstdint>

#include "machine/bus.h"

// CurrentFile.
constexpr int16_t NO_FILE = -1;
extern int16_t file_handle;        // DOS handle; NO_FILE when no file is open
extern uint16_t file_buffer_size;  // 0 = unbuffered
extern FarPtr file_buffer;         // the buffer, file_buffer_size bytes
extern uint32_t file_base;         // offset the buffer's first byte stands for (reading),
                                   // or of the next byte to be written out (writing)

// As at program start: no file open, access unbuffered.
void current_file_reset();

// The file buffer the game takes at start.
constexpr uint16_t FILE_BUFFER_BYTES = 1024;
// Takes FILE_BUFFER_BYTES from the heap as the buffer of the file access:
// 1, or 0 when the heap has no room (access stays as it was).
int16_t file_buffer_take();

// Open for reading / create (archive attribute): 1, or 0 when a current
// file is already open or DOS refuses.
int16_t file_ropen(const char* path);
int16_t file_create(const char* path);
// As file_create, but only where nothing has the name (sys_create_new).
int16_t file_create_new(const char* path);

// Reads up to `count` bytes; gives the number delivered (fewer at the end).
uint16_t file_read(uint16_t count, FarPtr dst);
uint16_t file_read(uint16_t count, void* dst);
// Reads `count` bytes in pieces of 32768 for each 65536 of the high word,
// then the low word in one file_read; stops at the first short piece.
// Gives the total.
uint32_t file_read_far(FarPtr dst, uint32_t count);

// Writes `count` bytes; non-zero when they were taken, 0 when a write failed.
int16_t file_write(uint16_t count, FarPtr src);
int16_t file_write(uint16_t count, const void* src);

// Writing: writes the waiting bytes. Reading: moves the file to the logical
// position and drops the buffer. 1, or 0 when the waiting bytes could not
// all be written (or the move was refused).
int16_t file_flush();
// file_flush, then closes the handle. 1, or 0 when the flush or the close
// failed: a write that only reaches the disk here is not lost unseen.
int16_t file_close();

// 1 when `path` can be opened for reading (a pack member counts), else 0.
// Does not touch the current file.
int16_t file_exist(const char* path);
// Size of the current file, or -1.
int32_t file_size();
