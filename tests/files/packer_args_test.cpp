/*
 * Checks the packer's command-line parser and its DOS time stamps without running the command
 * itself. Argument lists go straight to parse_options, which either fills an Options or returns
 * false with a message in error, and dos_time_date is compared with values built bit by bit.
 */
#include <gtest/gtest.h>

#include "member_args.h"
#include "pack_writer.h"

namespace {

TEST(PackerArgs, MembersAndOptions) {
    packer::Options o;
    std::string error;
    ASSERT_TRUE(packer::parse_options({"-o", "out.pak", "--key", "0x3c", "stored:data/zoltpos.000",
                                       "rle,scrambled,inverted:/abs/zoltmap.000", "--append-to", "bare"},
                                      o, error))
        << error;
    EXPECT_EQ(o.out, "out.pak");
    EXPECT_EQ(o.key, 0x3C);
    ASSERT_TRUE(o.append_to.has_value());
    EXPECT_EQ(*o.append_to, "bare");
    ASSERT_EQ(o.members.size(), 2u);
    EXPECT_EQ(o.members[0].name, "zoltpos.000");
    EXPECT_EQ(o.members[0].method, packer::METHOD_STORED);
    EXPECT_FALSE(o.members[0].scrambled);
    EXPECT_EQ(o.members[1].name, "zoltmap.000");
    EXPECT_EQ(o.members[1].path, "/abs/zoltmap.000");
    EXPECT_TRUE(o.members[1].scrambled && o.members[1].inverted);

    // o still holds the key of the first call; a list without --key has to end with DEFAULT_KEY,
    // not with the old value.
    ASSERT_TRUE(packer::parse_options({"-o", "x", "rle:a"}, o, error));
    EXPECT_EQ(o.key, packer::DEFAULT_KEY);
}

TEST(PackerArgs, MistakesAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"stored:a"},                          // no -o
        {"-o"},                                // no value
        {"-o", "x", "zip:a"},                  // unknown method
        {"-o", "x", "rle,loud:a"},             // unknown flag
        {"-o", "x", "rle"},                    // no path
        {"-o", "x", "rle:"},                   // empty path
        {"-o", "x", "rle:dir/"},               // empty name
        {"-o", "x", "rle:toolongname.000"},    // 15 characters
        {"-o", "x", "--key", "256", "rle:a"},  // key out of range
        {"-o", "x", "--key", "7z", "rle:a"},
        {"-o", "x", "--verbose", "rle:a"},
    };
    for (const auto& args : bad) {
        packer::Options o;
        std::string error;
        EXPECT_FALSE(packer::parse_options(args, o, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

TEST(PackerTime, DosTimeAndDate) {
    uint16_t t = 0, d = 0;
    packer::dos_time_date(1700000000, t, d);  // 2023-11-14 22:13:20 UTC
    // Bits 9 to 15 hold the years since 1980, bits 5 to 8 the month and bits 0 to 4 the day: 43,
    // 11 and 14 give 576Eh.
    EXPECT_EQ(d, ((2023 - 1980) << 9) | (11 << 5) | 14);
    // Seconds are stored in units of two, so 20 s becomes 10.
    EXPECT_EQ(t, (22 << 11) | (13 << 5) | 10);
    packer::dos_time_date(0, t, d);  // before 1980
    // Time 0 lies in 1970, which the date field cannot hold, so 1 January 1980 (0021h) is
    // expected.
    EXPECT_EQ(d, (1 << 5) | 1);
}

}  // namespace
