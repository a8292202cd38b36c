#pragma once
// Reading pack members: a forward-only buffered pack file, the descrambler
// and the run-length decoder, chained as byte functions. A member's
// `position` is exact after every byte delivered.
#include <cstdint>

#include "machine/bus.h"

// Byte functions give 0..255, or BYTE_END when there is nothing more.
constexpr uint16_t BYTE_END = 0xFFFF;

// A file read forwards through a buffer, in one heap block: these fields,
// then `capacity` bytes of data.
struct BufferedFile {
    int16_t handle;
    uint16_t available;  // bytes in the buffer not yet taken
    uint16_t next;       // index in data of the next byte to take
    uint16_t capacity;
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct PackMember;
using ByteFunction = uint16_t (*)(PackMember*);

// The open member, in a heap block.
struct PackMember {
    BufferedFile* source;      // the pack file, positioned in the member's data
    ByteFunction read_byte;    // next decoded byte
    ByteFunction read_source;  // next raw data byte
    uint32_t packed_size;
    uint32_t packed_read;  // data bytes taken so far
    uint32_t data_offset;  // file offset of the first data byte
    uint32_t position;     // decoded bytes delivered so far
    uint32_t size;
    uint16_t run_count;  // repeats still to deliver
    uint16_t run_byte;   // last data byte, FFFFh for none
    uint8_t key;
};

// BufferedFile operations.
BufferedFile* bfile_open(const char* path);
uint16_t bfile_getc(BufferedFile* f);
int16_t bfile_read(BufferedFile* f, int16_t count, uint8_t* dst);
int16_t bfile_skip(BufferedFile* f, uint32_t count);
int16_t bfile_seek(BufferedFile* f, int32_t offset, uint8_t method);
void bfile_close(BufferedFile* f);
// Moves the file to `offset` and fills the whole buffer from there, as a
// read that finds the buffer empty does: the bytes read, every one still to
// take (-1 when the move or the read fails).
int32_t bfile_fill_at(BufferedFile* f, uint32_t offset);

// Byte functions.
uint16_t read_stored(PackMember* m);
uint16_t read_descrambled(PackMember* m);
uint16_t read_rle(PackMember* m);

// Member operations. Reads and skips through the unscrambled chains sweep
// the buffered bytes; the bytewise ones take every byte through the byte
// functions and are the reference the others end equal to, field for field.
uint16_t member_read(PackMember* m, uint16_t count, FarPtr dst);
uint32_t member_skip(PackMember* m, uint32_t count);
uint16_t member_read_bytewise(PackMember* m, uint16_t count, FarPtr dst);
uint32_t member_skip_bytewise(PackMember* m, uint32_t count);
void member_rewind(PackMember* m);
void member_close(PackMember* m);
