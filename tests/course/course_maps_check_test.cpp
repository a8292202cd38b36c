// The map check that looks only at courses with overlays against the one
// that opens every map: the same courses left valid, over maps and overlay
// files that fit, are short, damaged, missing or longer than the map area,
// and overlay counts of every kind.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "course/course_map.h"
#include "records/record_book.h"
#include "support/prepared_machine.h"

namespace {

class CourseMapsCheck : public PreparedMachine {};

// Gives the course as a three-digit extension: stem zoltmap0 and course 12 make zoltmap0.012. It
// holds for courses 0 to 999.
std::string numbered(const char* stem, int course) {
    std::string name = stem;
    name += '.';
    name += char('0' + course / 100);
    name += char('0' + course / 10 % 10);
    name += char('0' + course % 10);
    return name;
}

TEST_F(CourseMapsCheck, LookingOnlyAtCoursesWithOverlaysLeavesTheSameCoursesValid) {
    std::mt19937 rng(22);
    const int16_t counts[] = {-3, 0, 0, 1, 1, 2, 3, OVERLAYS_MAX, OVERLAYS_MAX + 4};
    // 39 bytes are less than one row, 24 rows less than a screen, and 600 rows more than the
    // 512-row map area; 100 rows hold some of the overlays below and not others.
    const size_t map_bytes[] = {0, 39, 24 * 40, 100 * 40, 100 * 40 + 39, 512 * 40, 600 * 40};
    int rounds_that_refuse = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        for (int16_t k = 0; k < COURSE_COUNT; ++k) {
            CourseRecord& c = course_table[k];
            c.overlay_count = counts[rng() % std::size(counts)];
            for (int i = 0; i < OVERLAYS_MAX; ++i) {
                c.overlays[i].first_row = int16_t(rng() % 120);
                // Overlays start at rows 0..119 and are 1 to 48 rows long, so one can end as low
                // as row 166: past a 100-row map, inside a 512-row one.
                c.overlays[i].last_row = int16_t(c.overlays[i].first_row + rng() % 48);
                const std::string overlay = numbered(("zoltmap" + std::to_string(i)).c_str(), k);
                // Files outlast a round, so a missing overlay has to be removed; merely not
                // writing it would leave one from an earlier round.
                if (rng() % 4 == 0) {
                    std::remove(overlay.c_str());
                } else {
                    const size_t rows = size_t(c.overlays[i].last_row - c.overlays[i].first_row + 1);
                    write_file(overlay, std::vector<uint8_t>(rows * 40 - rng() % 2, 0x84));
                }
            }
            const size_t bytes = map_bytes[rng() % std::size(map_bytes)];
            if (rng() % 5 == 0)
                std::remove(numbered("zoltmap", k).c_str());
            else
                write_file(numbered("zoltmap", k), std::vector<uint8_t>(bytes, uint8_t(k)));
        }
        // Some courses are invalid from the start, and both checks must begin from this same mask
        // for their results to compare.
        const uint16_t before = uint16_t(rng());
        course_definitions_valid = before;
        course_maps_check_every_map("zolt.dat");
        const uint16_t every_map = course_definitions_valid;
        course_definitions_valid = before;
        course_maps_check("zolt.dat");
        EXPECT_EQ(course_definitions_valid, every_map);
        rounds_that_refuse += every_map != before;
    }
    // Equal masks would prove little if the checks hardly ever cleared a course, so more than half
    // of the 24 rounds must change the mask.
    EXPECT_GT(rounds_that_refuse, 12);
}

}  // namespace
