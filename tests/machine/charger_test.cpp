// The graphics charger through the plane windows: tile write, read-modify-
// write with excluded planes, compare read, the tile sequence and the pages.
#include <gtest/gtest.h>

#include <array>

#include "machine/machine.h"

namespace {

constexpr uint16_t kWindows[4] = {0xA800, 0xB000, 0xB800, 0xE000};

struct ChargerFixture : ::testing::Test {
    pc98::Machine m;

    void set_charger(uint8_t mode, std::array<uint8_t, 4> tiles) {
        m.out(0x7C, mode);
        for (uint8_t t : tiles) m.out(0x7E, t);
    }
    void set_planes(uint16_t off, std::array<uint8_t, 4> v) {
        for (int p = 0; p < 4; ++p) m.vram().plane(m.vram().draw_page(), p)[off] = v[size_t(p)];
    }
    std::array<uint8_t, 4> planes(uint16_t off) {
        std::array<uint8_t, 4> v{};
        for (int p = 0; p < 4; ++p) v[size_t(p)] = m.vram().plane(m.vram().draw_page(), p)[off];
        return v;
    }
};

struct WriteCase {
    uint8_t mode;
    std::array<uint8_t, 4> tiles, before;
    int window;
    uint8_t data;
    std::array<uint8_t, 4> after;
};

TEST_F(ChargerFixture, WritesThroughAnyWindowFollowTheMode) {
    const WriteCase cases[] = {
        // Off: only the window's own plane takes the data.
        {0x00, {0, 0, 0, 0}, {0x11, 0x22, 0x33, 0x44}, 2, 0x5A, {0x11, 0x22, 0x5A, 0x44}},
        {0x00, {0, 0, 0, 0}, {0x11, 0x22, 0x33, 0x44}, 3, 0xA5, {0x11, 0x22, 0x33, 0xA5}},
        // TDW: included planes take their tiles, the data is ignored.
        {0x80, {0xFF, 0x00, 0xF0, 0x0F}, {0x11, 0x22, 0x33, 0x44}, 0, 0x00, {0xFF, 0x00, 0xF0, 0x0F}},
        {0x85, {0xFF, 0x00, 0xF0, 0x0F}, {0x11, 0x22, 0x33, 0x44}, 3, 0x12, {0x11, 0x00, 0x33, 0x0F}},
        // RMW: set data bits take the tile's bits, clear ones keep the plane.
        {0xC0, {0xFF, 0x00, 0xFF, 0x00}, {0x0F, 0x0F, 0x0F, 0x0F}, 1, 0x3C, {0x3F, 0x03, 0x3F, 0x03}},
        {0xC0, {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x81, 0x00, 0x00}, 0, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0xC0, {0xFF, 0xFF, 0xFF, 0xFF}, {0x12, 0x34, 0x56, 0x78}, 2, 0x00, {0x12, 0x34, 0x56, 0x78}},
        // RMW with planes 1 and 3 excluded (CAh): they keep their bytes.
        {0xCA, {0x00, 0xFF, 0xFF, 0xFF}, {0xF0, 0xF0, 0x0F, 0x0F}, 0, 0xCC, {0x30, 0xF0, 0xCF, 0x0F}},
        // Only plane 2 (CBh), as the screen restore uses it.
        {0xCB, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0x01, 0}, 1, 0x80, {0, 0, 0x81, 0}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::hex << int(c.mode) << " data " << int(c.data));
        set_planes(0x1234, c.before);
        set_charger(c.mode, c.tiles);
        m.memory().write8(kWindows[c.window], 0x1234, c.data);
        EXPECT_EQ(planes(0x1234), c.after);
    }
}

struct ReadCase {
    uint8_t mode;
    std::array<uint8_t, 4> tiles, planes;
    uint8_t expected;
};

TEST_F(ChargerFixture, CompareReadGivesOnesWhereEveryIncludedPlaneMatches) {
    const ReadCase cases[] = {
        // All planes against colour 5 (tiles FF 00 FF 00).
        {0x80, {0xFF, 0x00, 0xFF, 0x00}, {0xF0, 0x0C, 0xF3, 0x01}, 0xF0 & ~0x0C & 0xF3 & ~0x01 & 0xFF},
        // Plane 3 excluded: its bits no longer matter.
        {0x88, {0xFF, 0x00, 0xFF, 0x00}, {0xF0, 0x0C, 0xF3, 0x01}, 0xF0 & ~0x0C & 0xF3 & 0xFF},
        // One plane with tiles FFh: that plane's contents (screen save of plane 1, 2, 3).
        {0x8D, {0xFF, 0xFF, 0xFF, 0xFF}, {0x11, 0x5A, 0x33, 0x44}, 0x5A},
        {0x8B, {0xFF, 0xFF, 0xFF, 0xFF}, {0x11, 0x5A, 0x33, 0x44}, 0x33},
        {0x87, {0xFF, 0xFF, 0xFF, 0xFF}, {0x11, 0x5A, 0x33, 0x44}, 0x44},
        // Colour 0 found where all planes are clear.
        {0x80, {0, 0, 0, 0}, {0x01, 0x02, 0x04, 0x08}, 0xF0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::hex << int(c.mode));
        set_planes(0x0400, c.planes);
        set_charger(c.mode, c.tiles);
        for (uint16_t w : kWindows) EXPECT_EQ(m.memory().read8(w, 0x0400), c.expected);
        EXPECT_EQ(planes(0x0400), c.planes);  // reading changes nothing
    }
    // Off again: each window reads its own plane.
    m.out(0x7C, 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m.memory().read8(kWindows[p], 0x0400), cases[5].planes[size_t(p)]);
}

TEST_F(ChargerFixture, ModeWriteRestartsTheTileSequence) {
    m.out(0x7C, 0x80);
    m.out(0x7E, 0xAA);
    m.out(0x7E, 0xBB);  // a half-written set-up, abandoned
    set_charger(0x80, {0x01, 0x02, 0x04, 0x08});
    m.memory().write8(0xA800, 0, 0);
    EXPECT_EQ(planes(0), (std::array<uint8_t, 4>{0x01, 0x02, 0x04, 0x08}));
    // A fifth tile wraps round to plane 0.
    m.out(0x7E, 0x10);
    m.memory().write8(0xA800, 1, 0);
    EXPECT_EQ(planes(1), (std::array<uint8_t, 4>{0x10, 0x02, 0x04, 0x08}));
}

TEST_F(ChargerFixture, WindowsReachTheDrawPageOnly) {
    m.out(0xA4, 0);
    m.out(0xA6, 1);
    set_charger(0x80, {0xFF, 0xFF, 0, 0});
    m.memory().write16(0xA800, 0x7FFE, 0);
    m.out(0x7C, 0);
    m.memory().write8(0xE000, 5, 0x77);
    EXPECT_EQ(m.vram().plane(1, 0)[0x7FFE], 0xFF);
    EXPECT_EQ(m.vram().plane(1, 1)[0x7FFF], 0xFF);
    EXPECT_EQ(m.vram().plane(1, 3)[5], 0x77);
    EXPECT_EQ(m.vram().plane(0, 0)[0x7FFE], 0);
    EXPECT_EQ(m.vram().plane(0, 3)[5], 0);
    EXPECT_EQ(m.vram().display_page(), 0);
}

}  // namespace
