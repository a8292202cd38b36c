#pragma once
// Expanded memory through the manager on INT 67h, used to save screens.
#include <cstdint>

#include "machine/bus.h"

constexpr uint32_t EMS_PAGE_SIZE = 16384;
constexpr uint8_t EMS_CONVENTIONAL = 0;
constexpr uint8_t EMS_EXPANDED = 1;

// The move-memory-region record of function 5700h; 18 bytes on the wire,
// little-endian. For expanded memory, offset is within the 16 KB logical
// page and segment is the logical page.
#pragma pack(push, 1)
struct EmsMove {
    uint32_t region_length;
    uint8_t source_type;
    uint16_t source_handle;
    uint16_t source_offset;
    uint16_t source_segment;
    uint8_t dest_type;
    uint16_t dest_handle;
    uint16_t dest_offset;
    uint16_t dest_segment;
};
#pragma pack(pop)
static_assert(sizeof(EmsMove) == 18);

// 1 when a manager is installed ("EMMXXXX0" at offset 10 of the segment of
// the INT 67h vector), else 0.
int16_t ems_exists();
// Allocates ceil(bytes / 16384) pages (function 43h); gives the handle, or 0.
uint16_t ems_alloc(uint32_t bytes);
// Releases a handle (function 45h); gives the manager's status, 0 = success.
uint8_t ems_free(uint16_t handle);
// Runs function 5700h on the record; gives the status.
uint8_t ems_move(const EmsMove& move);
// Conventional memory -> the handle's memory at `offset`, then ems_bank_reset.
uint8_t ems_write(uint16_t handle, uint32_t offset, FarPtr src, uint32_t length);
// The handle's memory at `offset` -> conventional memory, then ems_bank_reset.
uint8_t ems_read(uint16_t handle, uint32_t offset, FarPtr dst, uint32_t length);
// The PC-9800 bank reset call of the manager (AX = 7001h, BL = 0).
void ems_bank_reset();
