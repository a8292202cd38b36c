/*
 * Checks how held keys become input bits, from single scan codes up to whole key tables. The
 * fixture tests press keys on an emulated keyboard and compare input_poll, input_add_keys and
 * scan_key_table with the expected bits; the polling calls leave their result in the globals
 * input_bits and input_bits2. The KeyTable test needs no machine: it feeds raw tables to keys_held
 * and demands the same answer as listed_keys_held.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dos/dos_machine.h"
#include "input/input.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "shell/game_reset.h"

namespace {

class KeySensing : public ::testing::Test {
protected:
    // No joystick hardware: only the keys count.
    void SetUp() override { game_reset(); }
    // Makes the list the whole keyboard state: keys from an earlier call are released first, so an
    // empty list lets go of everything.
    void hold(const std::vector<uint8_t>& scans) {
        machine.keyboard().release_all();
        for (uint8_t s : scans) machine.keyboard().set_key(s, true);
    }
    static pc98::DosMachineConfig no_joystick() {
        pc98::DosMachineConfig config;
        config.joystick = pc98::JoystickHardware::None;
        return config;
    }
    // As a member, the machine is built before SetUp runs game_reset, and googletest makes a fresh
    // fixture, and so a fresh machine, for each test.
    pc98::DosMachine machine{no_joystick()};
};

TEST_F(KeySensing, EachKeySetsItsBits) {
    const struct {
        std::vector<uint8_t> keys;
        InputBits bits;
    } cases[] = {
        {{}, 0},
        {{0x3A}, IN_UP},
        {{0x24}, IN_UP},
        {{0x43}, IN_UP},
        {{0x3D}, IN_DOWN},
        {{0x23}, IN_DOWN},
        {{0x4B}, IN_DOWN},
        {{0x3B}, IN_LEFT},
        {{0x22}, IN_LEFT},
        {{0x46}, IN_LEFT},
        {{0x3C}, IN_RIGHT},
        {{0x25}, IN_RIGHT},
        {{0x48}, IN_RIGHT},
        {{0x42}, IN_UP | IN_LEFT},     // keypad 7
        {{0x44}, IN_UP | IN_RIGHT},    // keypad 9
        {{0x4A}, IN_DOWN | IN_LEFT},   // keypad 1
        {{0x4C}, IN_DOWN | IN_RIGHT},  // keypad 3
        {{0x47}, 0},                   // keypad 5
        {{0x29}, IN_ACCEL},
        {{0x34}, IN_ACCEL},
        {{0x2A}, IN_BRAKE},
        {{0x1C}, IN_BRAKE},
        {{0x29, 0x2A}, IN_ACCEL | IN_BRAKE},  // Z and X: no arbitration
        {{0x70}, IN_SHIFT},
        {{0x10}, IN_QUIT},
        {{0x00}, IN_ESC},
        {{0x3A, 0x3D, 0x3B, 0x3C}, IN_UP | IN_DOWN | IN_LEFT | IN_RIGHT},
        {{0x01, 0x2B, 0x45, 0x49, 0x71, 0x7F}, 0},  // keys the game does not read
    };
    // The cases share one machine and the same globals, so each one also checks that nothing is
    // left over from the one before. The return value is 1 just when ESC is among the held keys,
    // and scan_key_table must report the same state in its own struct.
    for (const auto& c : cases) {
        hold(c.keys);
        const bool esc = (c.bits & IN_ESC) != 0;
        EXPECT_EQ(input_poll(), esc ? 1 : 0);
        EXPECT_EQ(input_bits, c.bits) << "first key " << (c.keys.empty() ? -1 : c.keys[0]);
        EXPECT_EQ(input_bits2, 0);
        const KeyScan scan = scan_key_table();
        EXPECT_EQ(scan.keys1, c.bits);
        EXPECT_EQ(scan.keys2, 0);
        EXPECT_EQ(scan.esc, esc ? 1 : 0);
    }
}

// The set bits of the table against the list looked up key by key: every
// scan code alone, every pair of the list's keys, and random tables from
// sparse to full.
TEST(KeyTable, TheSetBitsGiveTheBitsOfTheList) {
    std::vector<std::array<uint8_t, KEY_TABLE_BYTES>> tables;
    for (unsigned scan = 0; scan < KEY_TABLE_BYTES * 8; ++scan) {
        std::array<uint8_t, KEY_TABLE_BYTES> t{};
        // Scan code 29h (41) is bit 1 of byte 5, so its table has 02h there.
        t[scan / 8] = uint8_t(1u << (scan % 8));
        tables.push_back(t);
        // Pairing only with lower codes gives each pair of different scan codes once.
        for (unsigned other = 0; other < scan; ++other) {
            std::array<uint8_t, KEY_TABLE_BYTES> pair = t;
            pair[other / 8] = uint8_t(pair[other / 8] | (1u << (other % 8)));
            tables.push_back(pair);
        }
    }
    // The fixed seed gives the same tables on every run, so a failure can be repeated.
    uint32_t seed = 3;
    for (int i = 0; i < 2000; ++i) {
        std::array<uint8_t, KEY_TABLE_BYTES> t{};
        for (uint8_t& b : t) {
            seed = seed * 1103515245u + 12345u;
            // ANDing shifted copies of the seed thins out the set bits; odd rounds AND in a third
            // copy and tend to be sparser still.
            b = uint8_t((seed >> 16) & (seed >> 8) & (i % 2 == 0 ? 0xFF : seed));
        }
        tables.push_back(t);
    }
    tables.push_back({});
    std::array<uint8_t, KEY_TABLE_BYTES> full;
    full.fill(0xFF);
    tables.push_back(full);
    for (const auto& t : tables) {
        const InputBits listed = listed_keys_held(t.data());
        ASSERT_EQ(keys_held(t.data()), listed) << std::hex << unsigned(t[0]) << " " << unsigned(t[4]);
    }
}

TEST_F(KeySensing, AddKeysNeverClearsAndPollReplaces) {
    hold({0x29});
    input_poll();
    hold({0x3A});
    EXPECT_EQ(input_add_keys(), 0);
    EXPECT_EQ(input_bits, IN_ACCEL | IN_UP);  // Z released during the wait still counts
    hold({});
    input_add_keys();
    EXPECT_EQ(input_bits, IN_ACCEL | IN_UP);
    input_poll();
    EXPECT_EQ(input_bits, 0);
    // The poll above emptied the word, so IN_ESC stands alone, and input_add_keys reports ESC by
    // returning 1 as input_poll does.
    hold({0x00});
    EXPECT_EQ(input_add_keys(), 1);
    EXPECT_EQ(input_bits, IN_ESC);
}

}  // namespace
