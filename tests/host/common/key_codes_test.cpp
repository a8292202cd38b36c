// The PC-98 keys by name, and the characters they put into the DOS keyboard
// buffer.
#include "host/common/key_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodes, NamesAndDosCharacters) {
    EXPECT_EQ(key_codes::from_name("return"), 0x1C);
    EXPECT_EQ(key_codes::from_name("KP9"), 0x44);
    EXPECT_EQ(key_codes::from_name("L"), 0x25);
    EXPECT_EQ(key_codes::from_name("0"), 0x0A);
    EXPECT_FALSE(key_codes::from_name("KP10").has_value());
    EXPECT_EQ(key_codes::dos_char(0x00, false), 0x1B);
    EXPECT_EQ(key_codes::dos_char(0x29, false), 'z');
    EXPECT_EQ(key_codes::dos_char(0x29, true), 'Z');
    EXPECT_EQ(key_codes::dos_char(key_codes::UP, false), 0x0B);
    EXPECT_FALSE(key_codes::dos_char(key_codes::SHIFT, false).has_value());
}

}  // namespace
