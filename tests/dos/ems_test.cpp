/*
 * Exercises the expanded memory manager behind INT 67h the way a guest program would: requests go
 * in through registers, and the status comes back in AH. The helper for moves builds the record of
 * function 57h in guest memory before raising the interrupt. Tests allocate a handle first, since
 * it names the pages a move reads or writes. Results are then checked in handle memory, guest
 * memory or a video plane.
 */
#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "dos/ems_manager.h"
#include "dos_helpers.h"

namespace {

using namespace dos_test;
using pc98::EmsManager;
using pc98::Regs;

// Looks for the device name 10 bytes into the segment of the INT 67h vector, where a DOS device
// header keeps it. The vector's offset plays no part, so the manager must have its header at
// offset 0 of that segment.
bool has_emm_name(pc98::Machine& m) {
    const uint16_t seg = m.vector(0x67).seg;
    auto b = get_bytes(m, seg, 10, 8);
    return std::string(b.begin(), b.end()) == "EMMXXXX0";
}

// BX carries the page count for 43h and DX the handle for 45h and 4Ch; the full register set is
// returned because the answers come in BX and DX.
Regs ems(pc98::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    return call(m, 0x67, r);
}

// Writes an 18-byte move record at kScratch:kNameOff and runs 5700h.
uint8_t move(pc98::Machine& m, uint32_t length, uint8_t st, uint16_t sh, uint16_t so, uint16_t ss, uint8_t dt,
             uint16_t dh, uint16_t doff, uint16_t ds) {
    // Packed little-endian without padding: length at 0, source type at 4, handle at 5, offset at
    // 7, segment at 9, then the same four destination fields from 11. With type 1 the last field
    // of a side is a logical page, with type 0 a segment.
    std::vector<uint8_t> rec = {uint8_t(length),
                                uint8_t(length >> 8),
                                uint8_t(length >> 16),
                                uint8_t(length >> 24),
                                st,
                                uint8_t(sh),
                                uint8_t(sh >> 8),
                                uint8_t(so),
                                uint8_t(so >> 8),
                                uint8_t(ss),
                                uint8_t(ss >> 8),
                                dt,
                                uint8_t(dh),
                                uint8_t(dh >> 8),
                                uint8_t(doff),
                                uint8_t(doff >> 8),
                                uint8_t(ds),
                                uint8_t(ds >> 8)};
    put_bytes(m, kScratch, kNameOff, rec);
    Regs r;
    r.ax = 0x5700;
    r.ds = kScratch;
    r.si = kNameOff;
    return call(m, 0x67, r).ah();
}

TEST(Ems, AbsentWithoutExpandedMemory) {
    pc98::DosMachine m;
    EXPECT_EQ(m.ems(), nullptr);
    EXPECT_FALSE(has_emm_name(m));
}

TEST(Ems, AllocationCountsAndErrors) {
    pc98::DosMachineConfig cfg;
    cfg.ems_kb = 256;  // 16 pages
    pc98::DosMachine m(cfg);
    EXPECT_TRUE(has_emm_name(m));
    EXPECT_EQ(ems(m, 0x4000).ah(), 0);
    Regs counts = ems(m, 0x4200);
    EXPECT_EQ(counts.dx, 16);
    EXPECT_EQ(counts.bx, 16);

    Regs a = ems(m, 0x4300, 10);
    ASSERT_EQ(a.ah(), 0);
    EXPECT_NE(a.dx, 0);  // handle 0 is the system's
    EXPECT_EQ(ems(m, 0x4200).bx, 6);
    // 10 of 16 pages are taken, so 6 are free. 17 exceeds the whole memory and 7 only what is
    // free, which gives two different errors.
    EXPECT_EQ(ems(m, 0x4300, 17).ah(), EmsManager::kTooManyPages);
    EXPECT_EQ(ems(m, 0x4300, 7).ah(), EmsManager::kNotEnoughPages);
    EXPECT_EQ(ems(m, 0x4300, 0).ah(), EmsManager::kZeroPages);
    EXPECT_EQ(ems(m, 0x4C00, 0, a.dx).bx, 10);
    EXPECT_EQ(ems(m, 0x4500, 0, a.dx).ah(), 0);
    // The handle died with the first release, so a second one is refused, and the count of free
    // pages must return to 16, not 26.
    EXPECT_EQ(ems(m, 0x4500, 0, a.dx).ah(), EmsManager::kInvalidHandle);
    EXPECT_EQ(ems(m, 0x4200).bx, 16);
    EXPECT_EQ(ems(m, 0x7001).ah(), 0);  // the PC-9800 bank reset
    EXPECT_EQ(ems(m, 0x5900).ah(), EmsManager::kUndefinedFunction);
}

TEST(Ems, MovesRoundTripThroughExpandedMemory) {
    pc98::DosMachineConfig cfg;
    cfg.ems_kb = 256;
    pc98::DosMachine m(cfg);
    // Two pages hold 32768 bytes, so 20000 bytes at offset 100 end at 20100 and run over the page
    // boundary at 16384.
    const uint16_t h = ems(m, 0x4300, 2).dx;
    std::vector<uint8_t> data(20000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    for (size_t i = 0; i < data.size(); ++i) m.memory().write8(pc98::linear(0x3000, 0) + uint32_t(i), data[i]);
    // 20000 bytes from 3000:0000 to offset 100 of the handle: logical page 0.
    ASSERT_EQ(move(m, 20000, 0, 0, 0, 0x3000, 1, h, 100, 0), 0);
    const auto* mem = m.ems()->handle_memory(h);
    ASSERT_NE(mem, nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), mem->begin() + 100));
    // Back from 32-bit offset 16484 (page 1, offset 100) - 16384 bytes earlier data.
    ASSERT_EQ(move(m, 1000, 1, h, 100, 1, 0, 0, 0, 0x4000), 0);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(m.memory().read8(pc98::linear(0x4000, 0) + uint32_t(i)), data[16384 + i]) << i;
}

TEST(Ems, MovesReachThePlaneWindows) {
    pc98::DosMachineConfig cfg;
    cfg.ems_kb = 128;
    pc98::DosMachine m(cfg);
    const uint16_t h = ems(m, 0x4300, 2).dx;
    uint8_t* plane2 = m.vram().plane(0, 2);
    for (int i = 0; i < 32000; ++i) plane2[i] = uint8_t(i ^ 0x5A);
    ASSERT_EQ(move(m, 32000, 0, 0, 0, 0xB800, 1, h, 0, 0), 0);
    // Clearing the plane makes the move back the only source of the pattern checked below.
    for (int i = 0; i < 32000; ++i) plane2[i] = 0;
    ASSERT_EQ(move(m, 32000, 1, h, 0, 0, 0, 0, 0, 0xB800), 0);
    for (int i = 0; i < 32000; ++i) ASSERT_EQ(plane2[i], uint8_t(i ^ 0x5A)) << i;
}

TEST(Ems, BadMovesAreRefused) {
    pc98::DosMachineConfig cfg;
    cfg.ems_kb = 64;
    pc98::DosMachine m(cfg);
    const uint16_t h = ems(m, 0x4300, 1).dx;
    struct Case {
        const char* what;
        uint32_t length;
        uint8_t dt;
        uint16_t dh, doff, dseg;
        uint8_t status;
    };
    // The handle owns one page of 16384 bytes, so 16384 is the first offset outside it, and 16380
    // + 16 = 16396 runs past its end. FFFF:FFF0 is linear 10FFE0h, already above 100000h. The
    // overlong length would also overrun the page, yet the length error must win.
    const Case cases[] = {
        {"unknown handle", 16, 1, uint16_t(h + 1), 0, 0, EmsManager::kInvalidHandle},
        {"offset beyond a page", 16, 1, h, 16384, 0, EmsManager::kOffsetOutOfRange},
        {"past the handle's pages", 16, 1, h, 16380, 0, EmsManager::kRegionTooLong},
        {"past the first megabyte", 32, 0, 0, 0xFFF0, 0xFFFF, EmsManager::kBeyondConventional},
        {"longer than a megabyte", (1u << 20) + 1, 1, h, 0, 0, EmsManager::kLengthTooLong},
        {"unknown memory type", 16, 2, h, 0, 0, EmsManager::kBadMemoryType},
    };
    // The source stays at 3000:0000 in conventional memory, so a refusal comes from the length or
    // the destination.
    for (const Case& c : cases)
        EXPECT_EQ(move(m, c.length, 0, 0, 0, 0x3000, c.dt, c.dh, c.doff, c.dseg), c.status) << c.what;
}

}  // namespace
