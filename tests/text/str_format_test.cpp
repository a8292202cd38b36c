/*
 * Runs str_format and divide_by_base over tables of inputs and compares each result with the
 * expected one. The loops name the failing format or division in their messages, so one bad row
 * can be found without a debugger. A further test formats into the middle of existing strings to
 * show which characters change and where the text ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/str_format.h"

namespace {

struct FormatCase {
    const char* format;
    std::initializer_list<FormatArg> args;
    const char* expected;
};

TEST(StrFormat, FieldsKeepTheirWidth) {
    // A field that is too narrow keeps the lowest digits, so 123 in two columns gives 23. A long
    // value takes two arguments, long_low before long_high.
    const FormatCase cases[] = {
        {"%02u", {7}, "07"},
        {"%02u", {123}, "23"},
        {"%3u", {5}, "  5"},
        {"[%u]", {42}, "[]"},
        {"%u%02u", {9, 4}, "04"},  // a field without width still takes its argument
        {"%1u.%03u", {2, 5}, "2.005"},
        {"%04x", {255}, "00FF"},
        {"%4X", {0xABC}, " ABC"},
        {"%8b", {5}, "     101"},
        {"%06lu", {long_low(70000), long_high(70000)}, "070000"},
        {"%10lu", {long_low(4000000000u), long_high(4000000000u)}, "4000000000"},
        {"%5s", {"AB"}, "AB   "},
        {"%1s", {"ABC"}, "ABC"},
        {"%05s", {"AB"}, "AB   "},  // a string is always padded with blanks
        {"%c%3c", {'Z', 'q'}, "Zq"},
        {"100%%", {}, "100%"},
        {"%-", {}, "-"},
        {"%02:", {7}, "07"},  // any character from '0' up is decimal
        {"%03u", {0}, "000"},
        {"%3u", {0}, "  0"},
        {"%02u'%02u\"%02u", {1, 23, 45}, "01'23\"45"},
        {"ROUND %02u RECORD LIST", {3}, "ROUND 03 RECORD LIST"},
        {"%2u", {65535}, "35"},
        {"%257u", {123}, "3"},  // widths count modulo 256
        {"ab%", {}, "ab"},
        {"ab%02", {1}, "ab"},
        {"ab%0l", {1}, "ab"},
        {"%u", {}, ""},
        {"%3u|%s|", {}, "  0||"},  // missing arguments read as 0 and as the empty text
    };
    for (const FormatCase& c : cases) {
        char out[300];
        // Without this fill a stray zero byte in out could pass for the terminator that str_format
        // has to write.
        std::memset(out, 'X', sizeof out);
        str_format(out, c.format, c.args);
        EXPECT_EQ(std::string(out), c.expected) << "format " << c.format;
    }
}

TEST(StrFormat, WritesOverATemplateAndEndsIt) {
    char name[] = "zoltmap0.000";
    // Offset 7 is the digit after "zoltmap", so the five characters 3.012 replace 0.000 exactly.
    str_format(name + 7, "%1u.%03u", {3, 12});
    EXPECT_STREQ(name, "zoltmap3.012");
    char replay[] = "zoltvtr.000";
    str_format(replay + 8, "%03u", {1015});
    EXPECT_STREQ(replay, "zoltvtr.015");
}

TEST(DivideByBase, SplitsIntoQuotientAndRemainder) {
    // FFFFFFFFh / 255 is 01010101h, a quotient that does not fit in 16 bits.
    const struct {
        uint32_t value;
        uint16_t base;
    } cases[] = {{0, 10}, {70000, 10}, {0xFFFFFFFFu, 255}, {0x12345678u, 16}, {0x10000u, 2}, {65535, 7}};
    for (const auto& c : cases) {
        const DivideResult d = divide_by_base(c.value, c.base);
        EXPECT_EQ(d.quotient, c.value / c.base) << c.value << " / " << c.base;
        EXPECT_EQ(d.remainder, c.value % c.base) << c.value << " / " << c.base;
    }
}

}  // namespace
