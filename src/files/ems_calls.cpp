/*
 * Finds the expanded memory manager and allocates, frees and copies its memory through INT 67h. A
 * copy in either direction builds a move record with one conventional and one expanded side; the
 * record is laid out in the shared transfer area and handed to the manager by address. Those
 * copies end with a bank reset, while a direct ems_move does not.
 */
#include "files/ems_calls.h"

#include <cstring>

#include "files/dos_transfer.h"

namespace {

constexpr char EMS_DEVICE_NAME[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
constexpr uint16_t EMS_NAME_OFFSET = 10;

uint8_t status_of(const Regs& r) { return r.ah(); }

// The record as the manager reads it, little-endian, at `at`.
void put_move(FarPtr at, const EmsMove& m) {
    // Laid out byte by byte, so the host's byte order has no effect: a length of 12345h becomes 45
    // 23 01 00.
    uint8_t b[18];
    auto w16 = [&](int o, uint16_t v) {
        b[o] = uint8_t(v);
        b[o + 1] = uint8_t(v >> 8);
    };
    w16(0, uint16_t(m.region_length));
    w16(2, uint16_t(m.region_length >> 16));
    b[4] = m.source_type;
    w16(5, m.source_handle);
    w16(7, m.source_offset);
    w16(9, m.source_segment);
    b[11] = m.dest_type;
    w16(12, m.dest_handle);
    w16(14, m.dest_offset);
    w16(16, m.dest_segment);
    far_write(at.seg, at.off, b, sizeof b);
}

// Keeps the move's status across the reset, which runs even when the move failed.
uint8_t move_and_reset(const EmsMove& m) {
    const uint8_t status = ems_move(m);
    ems_bank_reset();
    return status;
}

}  // namespace

int16_t ems_exists() {
    Regs r;
    // Function 35h returns vector 67h in ES:BX; only the segment is needed here.
    r.ax = 0x3567;
    int86(0x21, r);
    char name[8];
    far_read(r.es, EMS_NAME_OFFSET, name, sizeof name);
    return std::memcmp(name, EMS_DEVICE_NAME, sizeof name) == 0 ? 1 : 0;
}

uint16_t ems_alloc(uint32_t bytes) {
    // Rounds up without adding first, so sizes near 2^32 cannot overflow: 16385 bytes give 2
    // pages.
    const uint32_t pages = bytes / EMS_PAGE_SIZE + (bytes % EMS_PAGE_SIZE != 0 ? 1 : 0);
    if (pages > 0xFFFF) return 0;
    Regs r;
    r.ax = 0x4300;
    r.bx = uint16_t(pages);
    int86(0x67, r);
    if (status_of(r) != 0) return 0;
    return r.dx;
}

uint8_t ems_free(uint16_t handle) {
    Regs r;
    r.ax = 0x4500;
    r.dx = handle;
    int86(0x67, r);
    return status_of(r);
}

uint8_t ems_move(const EmsMove& move) {
    // Overwrites whatever the transfer area held, such as a path placed there earlier.
    const FarPtr record = transfer_area();
    put_move(record, move);
    Regs r;
    r.ax = 0x5700;
    r.ds = record.seg;
    r.si = record.off;
    int86(0x67, r);
    return status_of(r);
}

uint8_t ems_write(uint16_t handle, uint32_t offset, FarPtr src, uint32_t length) {
    EmsMove m{};
    m.region_length = length;
    m.source_type = EMS_CONVENTIONAL;
    m.source_handle = 0;
    m.source_offset = src.off;
    m.source_segment = src.seg;
    m.dest_type = EMS_EXPANDED;
    m.dest_handle = handle;
    // Offset 40000 becomes page 2, offset 7232.
    m.dest_offset = uint16_t(offset % EMS_PAGE_SIZE);
    m.dest_segment = uint16_t(offset / EMS_PAGE_SIZE);
    return move_and_reset(m);
}

uint8_t ems_read(uint16_t handle, uint32_t offset, FarPtr dst, uint32_t length) {
    EmsMove m{};
    m.region_length = length;
    m.source_type = EMS_EXPANDED;
    m.source_handle = handle;
    m.source_offset = uint16_t(offset % EMS_PAGE_SIZE);
    m.source_segment = uint16_t(offset / EMS_PAGE_SIZE);
    m.dest_type = EMS_CONVENTIONAL;
    m.dest_handle = 0;
    m.dest_offset = dst.off;
    m.dest_segment = dst.seg;
    return move_and_reset(m);
}

void ems_bank_reset() {
    Regs r;
    r.ax = 0x7001;
    r.bx = 0;
    int86(0x67, r);
}
