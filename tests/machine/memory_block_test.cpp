// Block moves through the address space: the same bytes in RAM and in the
// graphics planes as a byte-by-byte move, around the plane windows and the
// 1 MiB wrap, with the charger on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.h"

namespace {

struct Span {
    uint32_t lin;
    size_t n;
};

// Across each window edge, inside the windows, past the wrap, and one long run.
constexpr Span kSpans[] = {
    {0x00400, 300},  {0xA7F80, 0x100}, {0xA8000, 16},   {0xBFFF0, 0x20},   {0xDFFF0, 0x10020},
    {0xE7FF8, 0x10}, {0xFFFF0, 0x30},  {0x9FFF0, 0x40}, {0x10000, 0xFFFF}, {0x5000, 0},
};

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 37 + 11);
    return v;
}

// Everything a move could change: RAM and both pages of the four planes.
std::vector<uint8_t> contents(pc98::Machine& m) {
    std::vector<uint8_t> all(m.memory().ram(0), m.memory().ram(0) + pc98::Memory::kSize);
    for (int page = 0; page < 2; ++page)
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane = m.vram().plane(page, p);
            all.insert(all.end(), plane, plane + 0x8000);
        }
    return all;
}

void charger_on(pc98::Machine& m) {
    m.out(0x7C, 0xC5);  // read-modify-write, planes 1 and 3 excluded
    for (const uint8_t t : {uint8_t(0x0F), uint8_t(0xF0), uint8_t(0x3C), uint8_t(0xC3)}) m.out(0x7E, t);
}

TEST(MemoryBlock, WriteBlockMatchesByteWrites) {
    for (const Span& s : kSpans) {
        auto blocks = std::make_unique<pc98::Machine>();
        charger_on(*blocks);
        const std::vector<uint8_t> data = pattern(s.n);
        blocks->memory().write_block(s.lin, data.data(), s.n);
        const std::vector<uint8_t> got = contents(*blocks);
        blocks.reset();
        auto bytes = std::make_unique<pc98::Machine>();
        charger_on(*bytes);
        for (size_t i = 0; i < s.n; ++i) bytes->memory().write8((s.lin + uint32_t(i)) & 0xFFFFF, data[i]);
        EXPECT_TRUE(got == contents(*bytes)) << std::hex << s.lin << " +" << s.n;
    }
}

TEST(MemoryBlock, ReadBlockMatchesByteReads) {
    pc98::Machine m;
    for (uint32_t lin = 0; lin < pc98::Memory::kSize; lin += 0x1000) {
        const std::vector<uint8_t> data = pattern(0x1000);
        std::memcpy(m.memory().ram(lin), data.data(), data.size());
    }
    for (int page = 0; page < 2; ++page)
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 0x8000; ++i) m.vram().plane(page, p)[i] = uint8_t(i ^ (p * 0x55) ^ page);
    charger_on(m);
    for (const Span& s : kSpans) {
        std::vector<uint8_t> block(s.n), bytes(s.n);
        m.memory().read_block(s.lin, block.data(), s.n);
        for (size_t i = 0; i < s.n; ++i) bytes[i] = m.memory().read8((s.lin + uint32_t(i)) & 0xFFFFF);
        EXPECT_EQ(block, bytes) << std::hex << s.lin << " +" << s.n;
    }
}

}  // namespace
