// Shift-JIS to JIS X 0208 at the edges of the lead and trail byte ranges,
// and the text VRAM cells of a JIS code.
#include <gtest/gtest.h>

#include "machine/kanji_codes.h"

namespace {

TEST(KanjiCodes, ShiftJisBecomesJisAtTheEdgesOfItsRanges) {
    const struct {
        uint16_t sjis, jis;
    } cases[] = {
        {0x8140, 0x2121},  // the first code: ideographic space
        {0x817E, 0x215F},  // the last trail byte below 7Fh
        {0x8180, 0x2160},  // the first after the skipped 7Fh
        {0x819E, 0x217E},  // the last of the lead byte's first row
        {0x819F, 0x2221},  // the first of its second row
        {0x81FC, 0x227E},  // the last trail byte
        {0x889F, 0x3021},  // the first level-1 kanji
        {0x9FFC, 0x5E7E},  // the last code before the gap in the lead bytes
        {0xE040, 0x5F21},  // the first code after it
        {0xEAA4, 0x7426},  // the last level-2 kanji
    };
    for (const auto& c : cases) EXPECT_EQ(pc98::sjis_to_jis(c.sjis), c.jis) << std::hex << c.sjis;
}

TEST(KanjiCodes, TheCellsHoldTheRowLessTwentyLowAndTheColumnHigh) {
    EXPECT_EQ(pc98::jis_cell(0x3021), 0x2110);
    EXPECT_EQ(pc98::jis_cell(0x3021) | pc98::kRightCell, 0x2190);
    EXPECT_EQ(pc98::jis_cell(0x7426), 0x2654);
}

}  // namespace
