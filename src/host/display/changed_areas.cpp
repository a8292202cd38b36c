/*
 * Merges the marks of a band's lines into one mask, then turns each run of neighbouring set groups
 * into a rectangle that spans the band's changed lines.
 */
#include "host/display/changed_areas.h"

#include <algorithm>

namespace {

bool any(const ComposeGroupMask& mask) {
    return std::any_of(mask.begin(), mask.end(), [](uint64_t w) { return w != 0; });
}

// Whether group g is in the mask.
bool has(const ComposeGroupMask& mask, int g) { return (mask[size_t(g / 64)] >> (g % 64)) & 1; }

}  // namespace

void changed_areas(const ComposeGroupMask* lines, std::vector<PictureRect>& areas) {
    areas.clear();
    for (int band = 0; band < kComposeHeight; band += kAreaBandLines) {
        const int band_end = std::min(band + kAreaBandLines, kComposeHeight);
        ComposeGroupMask mask{};
        // An unchanged band keeps `first` at its bottom and `end` at its top, so the test after
        // the loop skips it.
        int first = band_end, end = band;
        for (int y = band; y < band_end; ++y) {
            const ComposeGroupMask& line = lines[y];
            if (!any(line)) continue;
            for (size_t w = 0; w < mask.size(); ++w) mask[w] |= line[w];
            first = std::min(first, y);
            end = y + 1;
        }
        if (first >= end) continue;
        for (int g = 0; g < kComposeGroups;) {
            if (!has(mask, g)) {
                ++g;
                continue;
            }
            int run_end = g + 1;
            while (run_end < kComposeGroups && has(mask, run_end)) ++run_end;
            areas.push_back(PictureRect{g * kComposeGroupDots, first, (run_end - g) * kComposeGroupDots, end - first});
            g = run_end;
        }
    }
}
