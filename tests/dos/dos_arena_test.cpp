/*
 * Exercises the memory functions of INT 21h on an emulated DOS machine: allocate (48h), release
 * (49h) and resize (4Ah), all counted in paragraphs of 16 bytes. The helpers load the registers,
 * raise the interrupt and hand the registers back, so a test judges the carry flag, the segment or
 * error code in ax and the size in bx. One header paragraph precedes each block, and much of the
 * expected arithmetic follows from it. Every test builds its own machine, and the last one follows
 * the PSP to the environment instead.
 */
#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "dos_helpers.h"

namespace {

using namespace dos_test;
using pc98::Regs;

// Asking for FFFFh paragraphs serves the tests as a query: it fails with error 8 and leaves the
// size of the largest free block in bx.
Regs alloc(pc98::Machine& m, uint16_t paras) { return dos(m, 0x4800, paras); }
Regs release(pc98::Machine& m, uint16_t seg) {
    Regs r;
    r.ax = 0x4900;
    r.es = seg;
    m.int86(0x21, r);
    return r;
}
// paras is the new total size, not the growth. On failure bx holds the largest size the block
// could have.
Regs resize(pc98::Machine& m, uint16_t seg, uint16_t paras) {
    Regs r;
    r.ax = 0x4A00;
    r.es = seg;
    r.bx = paras;
    m.int86(0x21, r);
    return r;
}

TEST(DosArena, LargestBlockIsTheConfiguredMemoryAndFailureReportsIt) {
    for (uint32_t kb : {64u, 512u}) {
        pc98::DosMachineConfig cfg;
        cfg.memory_kb = kb;
        pc98::DosMachine m(cfg);
        Regs ask = alloc(m, 0xFFFF);
        ASSERT_TRUE(ask.carry);
        EXPECT_EQ(ask.ax, 8);
        // A kilobyte is 64 paragraphs, so 512 KB must offer 32768.
        EXPECT_EQ(ask.bx, kb * 64);
        Regs all = alloc(m, ask.bx);
        ASSERT_FALSE(all.carry);
        EXPECT_EQ(all.ax, m.dos().arena().start() + 1);
        Regs none = alloc(m, 1);
        EXPECT_TRUE(none.carry);
        EXPECT_EQ(none.bx, 0);
    }
}

TEST(DosArena, ArenaStaysBelowTextVramWhateverIsAsked) {
    pc98::DosMachineConfig cfg;
    cfg.memory_kb = 4096;
    pc98::DosMachine m(cfg);
    // 4096 KB would be 262144 paragraphs, far past A000h, so the configured size has to be cut
    // down.
    EXPECT_LE(m.dos().arena().end(), 0xA000);
    Regs ask = alloc(m, 0xFFFF);
    EXPECT_EQ(uint32_t(m.dos().arena().start()) + 1 + ask.bx, m.dos().arena().end());
}

TEST(DosArena, FirstFitReusesFreedBlocksAndJoinsNeighbours) {
    pc98::DosMachine m;
    const uint16_t total = alloc(m, 0xFFFF).bx;
    const uint16_t a = alloc(m, 10).ax, b = alloc(m, 20).ax, c = alloc(m, 30).ax;
    EXPECT_EQ(b, a + 11);  // one header paragraph between blocks
    EXPECT_EQ(c, b + 21);
    EXPECT_FALSE(release(m, b).carry);
    EXPECT_EQ(alloc(m, 5).ax, b);  // lower part of the freed block
    const uint16_t rest = alloc(m, 14).ax;
    EXPECT_EQ(rest, b + 6);  // the rest of it: 20 - 5 - 1 header
    // Free everything in a scattered order: the arena is whole again.
    for (uint16_t s : {c, a, rest, b}) EXPECT_FALSE(release(m, s).carry);
    EXPECT_EQ(alloc(m, 0xFFFF).bx, total);
}

TEST(DosArena, BadBlocksAreRefusedWithError9) {
    pc98::DosMachine m;
    const uint16_t a = alloc(m, 10).ax;
    // A segment inside a block, one that was never handed out, and zero.
    for (uint16_t bad : {uint16_t(a + 1), uint16_t(0x1234), uint16_t(0)}) {
        Regs r = release(m, bad);
        EXPECT_TRUE(r.carry);
        EXPECT_EQ(r.ax, 9);
        EXPECT_EQ(resize(m, bad, 4).ax, 9);
    }
    EXPECT_FALSE(release(m, a).carry);
    EXPECT_EQ(release(m, a).ax, 9);  // a second release
}

TEST(DosArena, ResizeGrowsIntoFreeSpaceAndReportsTheMostItCouldGet) {
    pc98::DosMachine m;
    const uint16_t a = alloc(m, 10).ax;
    const uint16_t b = alloc(m, 10).ax;
    const uint16_t c = alloc(m, 10).ax;
    release(m, b);
    Regs grow = resize(m, a, 21);  // 10 + header + 10
    EXPECT_FALSE(grow.carry);
    Regs too_far = resize(m, a, 22);
    EXPECT_TRUE(too_far.carry);
    EXPECT_EQ(too_far.ax, 8);
    EXPECT_EQ(too_far.bx, 21);
    EXPECT_FALSE(resize(m, a, 4).carry);  // shrinking frees the top part
    // Shrinking from 21 to 4 leaves a header at a + 4 and 16 free paragraphs from a + 5, which
    // this request fills exactly.
    EXPECT_EQ(alloc(m, 16).ax, a + 5);
    EXPECT_FALSE(resize(m, c, 1000).carry);  // c borders the free arena
}

TEST(DosEnvironment, PspNamesTheEnvironmentWhichEndsWithTheProgramPath) {
    pc98::DosMachineConfig cfg;
    cfg.program_path = "/home/player/games/zoltrax";
    pc98::DosMachine m(cfg);
    const uint16_t psp = dos(m, 0x6200).bx;
    EXPECT_EQ(psp, m.dos().psp_segment());
    // The word at 2Ch of the PSP holds the environment's segment.
    const uint16_t env = m.memory().read16(psp, 0x2C);
    // Variables, the double zero, the count word 1, then the path.
    uint16_t off = 0;
    while (m.memory().read8(env, off) != 0 || m.memory().read8(env, uint16_t(off + 1)) != 0) ++off;
    off = uint16_t(off + 2);
    EXPECT_EQ(m.memory().read16(env, off), 1);
    auto bytes = get_bytes(m, env, uint16_t(off + 2), cfg.program_path.size() + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 1), cfg.program_path);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_LT(psp, m.dos().arena().start());
}

}  // namespace
