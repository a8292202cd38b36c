#pragma once
// BFNT pattern files and the pattern bank: up to 512 numbered patterns, each
// a block of five planes (mask, plane 0..3) ready for the sprite routines.
#include <cstdint>

#include "graphics/bfnt_format.h"
#include "machine/far_ptr.h"

constexpr uint16_t PATTERN_LIMIT = 512;

// Per number: high byte bytes per row, low byte rows; 0 = empty slot.
extern uint16_t pattern_size[PATTERN_LIMIT];
// Per number: segment of the PatternBlock (mask, planes 0..3, each b * h bytes).
extern uint16_t pattern_segment[PATTERN_LIMIT];
// Highest used number + 1.
extern uint16_t pattern_count;
// Moves whenever a number gets a block or loses one, and when the bank is
// emptied. A block's bytes are filled before it is drawn and stay as they
// are while its number holds it, so what is made from a pattern's bytes
// stays good while this does not move.
extern uint32_t pattern_bank_version;

// Number of patterns loaded, or -2, -8, -13, -DOS error. The file's palette,
// if any, replaces current_palette without being applied.
int16_t pattern_file_load(const char* name);
// New pattern number, or a negative error (-8 no memory, -31 bank full).
int16_t pattern_register(uint16_t size, pc98::FarPtr planes, uint8_t transparent);
// 0, or -31 for a number >= PATTERN_LIMIT.
int16_t pattern_slot_set(uint16_t number, uint16_t size, uint16_t block);
// 0, or -31 when the number is not in use.
int16_t pattern_free(uint16_t number);
void pattern_free_range(int16_t first, int16_t last);

// BFNT header access on an open DOS handle. bfnt_header_read: 0, -DOS error, or -13 when the
// magic "BFNT",1Ah is missing. bfnt_ext_skip: 0, or -13 when the move fails.
int16_t bfnt_header_read(uint16_t handle, PatternFileHeader* header);
int16_t bfnt_ext_skip(uint16_t handle, const PatternFileHeader* header);
