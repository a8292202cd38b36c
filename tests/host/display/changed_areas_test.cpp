// The changed areas cover every changed group once, each inside one band,
// and leave out the groups no line of its band changed.
#include "host/display/changed_areas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Group g is bit g % 64 of word g / 64, so group 70 is bit 6 of word 1.
bool has(const ComposeGroupMask& mask, int g) { return (mask[size_t(g / 64)] >> (g % 64)) & 1; }

TEST(ChangedAreas, CoverEachChangedGroupOnceInItsBandAndNoColumnLeftUnchanged) {
    std::mt19937 rng(5);
    // One vector serves all the densities and the empty case at the end, so changed_areas() has to
    // replace what an earlier call left in it.
    std::vector<PictureRect> areas;
    // Pictures from a few scattered dots to every group changed.
    for (const unsigned one_in : {2000u, 300u, 20u, 3u, 1u}) {
        std::vector<ComposeGroupMask> lines(kComposeHeight);
        for (int y = 0; y < kComposeHeight; ++y)
            for (int g = 0; g < kComposeGroups; ++g)
                if (rng() % one_in == 0) lines[size_t(y)][size_t(g / 64)] |= uint64_t(1) << (g % 64);
        changed_areas(lines.data(), areas);
        SCOPED_TRACE(testing::Message() << "one group in " << one_in);
        // One counter for each group of each line; every area adds one to all it covers, changed
        // or not, so overlaps and gaps both show afterwards.
        std::vector<int> covered(size_t(kComposeHeight) * kComposeGroups, 0);
        for (const PictureRect& a : areas) {
            ASSERT_EQ(a.x % kComposeGroupDots, 0);
            ASSERT_EQ(a.w % kComposeGroupDots, 0);
            ASSERT_GT(a.w, 0);
            ASSERT_GT(a.h, 0);
            ASSERT_LE(a.x + a.w, kComposeWidth);
            ASSERT_EQ(a.y / kAreaBandLines, (a.y + a.h - 1) / kAreaBandLines) << "an area across bands";
            // The divisions are exact, because x and w were just asserted to be multiples of the
            // group width.
            for (int g = a.x / kComposeGroupDots; g < (a.x + a.w) / kComposeGroupDots; ++g) {
                bool changed_in_band = false;
                for (int y = a.y; y < a.y + a.h; ++y) {
                    ++covered[size_t(y * kComposeGroups + g)];
                    changed_in_band |= has(lines[size_t(y)], g);
                }
                // Only the area's own lines were searched, so a column whose sole change lies
                // elsewhere in the band fails here.
                EXPECT_TRUE(changed_in_band) << "group " << g << " of area at line " << a.y;
            }
            // Its first and last lines changed.
            bool first = false, last = false;
            for (int g = 0; g < kComposeGroups; ++g) {
                first |= has(lines[size_t(a.y)], g);
                last |= has(lines[size_t(a.y + a.h - 1)], g);
            }
            EXPECT_TRUE(first && last) << "area at line " << a.y;
        }
        for (int y = 0; y < kComposeHeight; ++y)
            for (int g = 0; g < kComposeGroups; ++g) {
                const int n = covered[size_t(y * kComposeGroups + g)];
                ASSERT_LE(n, 1) << "group " << g << " of line " << y << " in two areas";
                // An unchanged group may be covered once, as part of a larger rectangle; a changed
                // one must be.
                if (has(lines[size_t(y)], g)) {
                    ASSERT_EQ(n, 1) << "group " << g << " of line " << y << " left out";
                }
            }
        EXPECT_LE(areas.size(), size_t(kMostChangedAreas));
    }
    // The masks start at zero, and the temporary vector lives until the call returns. The areas
    // still hold the result of the densest picture, so this also shows that they are emptied.
    changed_areas(std::vector<ComposeGroupMask>(kComposeHeight).data(), areas);
    EXPECT_TRUE(areas.empty());
}

}  // namespace
