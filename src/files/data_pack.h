#pragma once
// The data pack: a sequence of members, each a 32-byte header followed by its
// data, appended behind the program's load image (or a file of its own).
// While installed, a handler in front of INT 21h makes a read-only open of a
// member's plain name reach that member.
#include <cstdint>

#include "machine/bus.h"

struct PackMember;

constexpr uint8_t PACK_STORED = 0;            // data as is
constexpr uint8_t PACK_RLE = 1;               // run-length coded
constexpr uint8_t PACK_SCRAMBLED = 0x01;      // flags bit 0: data scrambled
constexpr uint8_t PACK_NAME_INVERTED = 0x02;  // flags bit 1: name stored bit-inverted

constexpr uint16_t PACK_HEADER_SIZE = 32;
constexpr uint16_t PACK_NAME_SIZE = 13;
constexpr uint16_t PACK_PATH_SIZE = 128;
// Descrambler key shared by the program and the pack builder.
constexpr uint8_t PACK_DEFAULT_KEY = 0xA5;

struct PackEntryHeader {
    uint8_t method;        // PACK_STORED or PACK_RLE
    uint8_t method_check;  // ~method
    uint8_t flags;
    uint8_t name[13];      // zero-terminated, zero-padded; see PACK_NAME_INVERTED
    uint32_t packed_size;  // data bytes behind this header
    uint32_t size;         // length after decoding
    uint16_t time;         // DOS file time
    uint16_t date;         // DOS file date
    uint32_t reserved;
};

// Little-endian byte image of a header, field by field.
PackEntryHeader pack_header_decode(const uint8_t bytes[32]);
void pack_header_encode(const PackEntryHeader& header, uint8_t bytes[32]);

// As at program start: nothing installed, no member open.
struct PackState {
    FarPtr previous_handler{};          // INT 21h handler before pack_install; zero while not installed
    uint8_t busy = 0;                   // non-zero while the handler is at work
    PackMember* open_member = nullptr;  // the one open member, or null
    int16_t member_handle = -1;         // handle the open member is known by; -1 when none
    char pack_path[PACK_PATH_SIZE]{};   // zero-terminated; empty when the path did not fit
    uint8_t pack_key = PACK_DEFAULT_KEY;
    uint16_t pack_buffer_size = 512;  // read buffer of a member's pack file
};
extern PackState pack_state;

// Hooks INT 21h (first call only) and sets pack_path. A path longer than
// 127 characters is not kept: every member open then goes to the file system.
// Each hooking takes one of the machine's code slots for the handler, so a
// program installs once and only replaces the path afterwards.
void pack_install(const char* path);
// Unhooks INT 21h and closes an open member.
void pack_remove();
// The pack's state as at program start, for a new machine: whatever the
// previous one had installed is forgotten, not undone.
void pack_reset();

// Opens the member `name` of the pack file `pack_path`; null when there is
// no such member or anything fails. The headers are found through a
// directory of the last pack walked (what each header holds and where the
// walk stood after reading it), made by the walks themselves; the file
// then ends up as the walk would leave it: its position, the buffer's bytes
// and counts. The directory assumes the pack file is not rewritten while
// the program runs, beyond what a check of the header it answers from
// shows; pack_install and pack_reset forget it.
PackMember* pack_open_member(const char* name, const char* pack_path);
// The same by the walk from the pack's start, header by header: the
// reference the directory's answers are held to.
PackMember* pack_open_member_walked(const char* name, const char* pack_path);
void pack_directory_forget();

// Equal after mapping a-z to A-Z in both; every other byte must match.
bool pack_name_equal(const char* a, const char* b);

// Where the pack begins in a program file. MZ: from the first 6 bytes
// (-1 when they are not an MZ header or the image end is negative).
int64_t mz_image_end(const uint8_t* bytes, uint32_t n);

// ELF: end of the section header table, or of the last segment if that is
// later. elf_layout reads the file header (at least 64 bytes for ELF64, 52
// for ELF32); the program header table it names is then given to
// elf_segments_end.
struct ElfLayout {
    bool is64;
    uint64_t ph_offset;
    uint16_t ph_count;
    uint16_t ph_entry_size;
    uint64_t section_table_end;
};
bool elf_layout(const uint8_t* bytes, uint32_t n, ElfLayout& out);
uint64_t elf_segments_end(const ElfLayout& layout, const uint8_t* ph_table, uint32_t n);
