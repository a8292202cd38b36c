// The courses as the race sees them: maps, overlays, track points, grid and
// control line, loaded through the program's own loaders.
#include <cmath>
#include <cstdlib>
#include <string>

#include "course/course_map.h"
#include "course/track_points.h"
#include "data_fixture.h"
#include "support/course_list.h"

namespace {

// Loading the record book fills course_table, which the tests read for overlays, gates, grid and
// control line. It has to come before any course is loaded.
class CourseData : public DataTest {
protected:
    CourseData() { EXPECT_EQ(record_book_load((DATA_DIR + "/zolt.dat").c_str()), 0); }

    // The class of a cell is the top two bits of its code: 00h and 01h give 0, road, while 80h and
    // 84h give 2, a wall. y may lie off the map, since it is wrapped here; x is not.
    static int cls(int16_t course, int x, int y, int16_t level = 0) {
        return cell_code(course, int16_t(x), int16_t(wrap_y(y)), level) >> 6;
    }
};

}  // namespace

TEST_F(CourseData, MapsOfExactlyTheListedCoursesArePresent) {
    EXPECT_EQ(course_maps_present(), test_support::listed_course_mask());
}

TEST_F(CourseData, ShippedCoursesAreTheListedOnes) {
    const std::vector<test_support::ListedCourse> listed = test_support::listed_courses();
    // The sizes must agree before the loop, which indexes SHIPPED by the list's positions; the
    // order of the courses is compared as well.
    ASSERT_EQ(listed.size(), std::size(SHIPPED)) << test_support::course_list_path();
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(SHIPPED[i].number, listed[i].number) << i;
        EXPECT_EQ(SHIPPED[i].overlays, int16_t(listed[i].overlays.size())) << listed[i].number;
    }
}

TEST_F(CourseData, MapsAndOverlaysLoadWithTheirRows) {
    for (const ShippedCourse& s : SHIPPED) {
        SCOPED_TRACE(s.number);
        const CourseRecord& c = course_table[s.number];
        ASSERT_EQ(c.overlay_count, s.overlays);
        ASSERT_EQ(load_course_map(s.number), 0);
        EXPECT_EQ(map_rows, s.rows);
        for (int i = 0; i < c.overlay_count; ++i) {
            const OverlayRecord& ov = c.overlays[i];
            EXPECT_EQ(ov.last_row - ov.first_row + 1, 48);
            EXPECT_GE(ov.first_row, 0);
            EXPECT_LT(ov.last_row, int(map_rows));
            std::vector<uint8_t> codes(48 * 40);
            // Overlay codes lie in the machine's memory behind a segment and offset, so they are
            // copied out: 48 rows of 40 bytes.
            far_read(ov.overlay_data.seg, ov.overlay_data.off, codes.data(), codes.size());
            bool shadow = false, edge = false, side = false;
            for (uint8_t code : codes) {
                // Course 5 has overlays that only shade, with no code of class 2, so they hold no
                // wall for a raised car. The others may also hold edges (80h) and sides
                // (84h..89h).
                if (s.number == 5)
                    ASSERT_TRUE(code == 0x00 || code == 0x01) << int(code);
                else
                    ASSERT_TRUE(code == 0x00 || code == 0x01 || code == 0x80 || (code >= 0x84 && code <= 0x89))
                        << int(code);
                shadow |= code == 0x01, edge |= code == 0x80, side |= code >= 0x84;
            }
            EXPECT_TRUE(shadow);
            if (s.number == 14) {
                EXPECT_TRUE(edge && side);
                EXPECT_GE(ov.gate_count, 2);
            } else {
                EXPECT_EQ(ov.gate_count, 0);
            }
        }
        // Each load takes heap blocks for the overlays; they go back before the next course is
        // loaded.
        release_overlay_maps(s.number);
    }
}

TEST_F(CourseData, TrackPointsLieOnTheRoadAndTheirLegsStayOnIt) {
    for (const ShippedCourse& s : SHIPPED) {
        SCOPED_TRACE(s.number);
        ASSERT_EQ(load_course_map(s.number), 0);
        ASSERT_EQ(load_track_points(s.number), 0);
        ASSERT_EQ(track_point_count, s.points);
        const int32_t H = map_height();
        // Sum of the signed shortest steps from point to point. The chain closes on itself, so the
        // sum is a whole number of laps; up the screen is negative, and one lap up is -H.
        int32_t climb = 0;
        int down_legs = 0;
        for (uint16_t i = 0; i < track_point_count; ++i) {
            const TrackPoint& p = track_points[i];
            const TrackPoint& q = track_points[(i + 1) % track_point_count];
            EXPECT_GE(p.x, 104);
            EXPECT_LE(p.x, 544);
            EXPECT_GE(p.y, 0);
            EXPECT_LT(p.y, H);
            const int dy = wrap_dy(q.y, p.y);
            climb += dy;
            down_legs += dy > 0;
            // Along the leg and a car's half-width to either side: road only.
            const int steps = std::max(std::abs(q.x - p.x), std::abs(dy)) / 4 + 1;
            const double len = std::hypot(double(q.x - p.x), double(dy));
            // Unit vector at right angles to the leg. A leg straight up, dy = -100, gives (1, 0),
            // so the offsets of 16 move the samples left and right.
            const double nx = -dy / len, ny = (q.x - p.x) / len;
            for (int k = 0; k <= steps; ++k) {
                const double x = p.x + (q.x - p.x) * double(k) / steps, y = p.y + dy * double(k) / steps;
                for (int off : {-16, 0, 16})
                    ASSERT_EQ(cls(s.number, int(x + nx * off), int(y + ny * off)), 0)
                        << "leg " << i << " step " << k << " offset " << off;
            }
        }
        EXPECT_EQ(climb, -H) << "the chain goes once up the loop";
        EXPECT_EQ(down_legs > 0, s.number == 14) << "only the crossing course runs down the screen";
        release_overlay_maps(s.number);
    }
}

TEST_F(CourseData, BridgeCarriesACarAcrossAndLetsItDown) {
    // Drive the chain of course 14 in small steps, changing level at the
    // gates as a car does: it stays on road at its level all the way round
    // and ends the lap on the ground.
    ASSERT_EQ(load_course_map(14), 0);
    ASSERT_EQ(load_track_points(14), 0);
    const OverlayRecord& ov = course_table[14].overlays[0];
    int16_t level = 0, highest = 0;
    // py is the y of the step before and y_abs the y where the leg began. A gate is noticed only
    // by comparing two successive positions.
    int py = track_points[0].y;
    int32_t y_abs = track_points[0].y;
    for (uint16_t i = 0; i < track_point_count; ++i) {
        const TrackPoint& p = track_points[i];
        const TrackPoint& q = track_points[(i + 1) % track_point_count];
        const int dy = wrap_dy(q.y, p.y), steps = std::max(std::abs(q.x - p.x), std::abs(dy)) / 2 + 1;
        for (int k = 1; k <= steps; ++k) {
            const int x = p.x + (q.x - p.x) * k / steps;
            // The leg is followed without wrapping, so y may pass either end of the map; wrap_y
            // then brings it back for the row and cell lookups.
            const int32_t ny = p.y + int32_t(dy) * k / steps + (y_abs - p.y);
            const int y = wrap_y(ny), prev = wrap_y(y_abs + (py - y_abs));
            if (find_overlay(14, int16_t(y / 16)) >= 0)
                for (int g = 0; g < ov.gate_count; ++g)
                    if (x >= ov.gate_x_min[g] && x <= ov.gate_x_max[g]) {
                        // Crossing a gate upwards adds its delta and crossing it downwards takes
                        // the delta away. With gate_y 1600 and delta 1, going from 1600 to 1599
                        // raises the car and going back lowers it again. The line itself counts as
                        // the lower side.
                        if (prev >= ov.gate_y[g] && y < ov.gate_y[g]) level = int16_t(level + ov.gate_delta[g]);
                        if (prev < ov.gate_y[g] && y >= ov.gate_y[g]) level = int16_t(level - ov.gate_delta[g]);
                    }
            // Outside the overlay rows there is only the ground. The reset follows the gates and
            // precedes cell_code, so the cell is read at the level the car has after this step.
            if (find_overlay(14, int16_t(y / 16)) < 0) level = 0;
            highest = std::max(highest, level);
            ASSERT_EQ(cell_code(14, int16_t(x), int16_t(y), level) >> 6, 0)
                << "leg " << i << " at " << x << "," << y << " level " << level;
            py = y;
        }
        // Starts the next leg from the point's stored y, so that rounding or wrapping cannot build
        // up around the lap.
        y_abs = track_points[(i + 1) % track_point_count].y;
        py = y_abs;
    }
    // The road checks alone could also pass with no gate ever taken, since level 0 reads only the
    // ground map; this proves the overlay was driven on.
    EXPECT_EQ(highest, 1) << "the car went over the bridge";
    EXPECT_EQ(level, 0);
    release_overlay_maps(14);
}

TEST_F(CourseData, GatesLieOnTheRoadTheyCrossAtBothLevels) {
    // A car changes level wherever it crosses a gate; within a wall cell
    // of its new level, or in the rows next to one where its probes reach,
    // it would stand in that wall.
    constexpr int16_t GROUND = 0, RAISED = 1;
    for (const ShippedCourse& s : SHIPPED) {
        SCOPED_TRACE(s.number);
        const CourseRecord& c = course_table[s.number];
        ASSERT_EQ(load_course_map(s.number), 0);
        for (int i = 0; i < c.overlay_count; ++i) {
            const OverlayRecord& ov = c.overlays[i];
            for (int g = 0; g < ov.gate_count; ++g) {
                SCOPED_TRACE("gate " + std::to_string(g));
                // The gate must lie strictly inside the overlay so that the rows above and below
                // it are overlay rows too; otherwise the raised level would have no cells of its
                // own to test there. A gate from x 100 to 163 covers columns 6 to 10.
                const int row = ov.gate_y[g] / TILE_SIZE;
                ASSERT_GT(row, ov.first_row);
                ASSERT_LT(row, ov.last_row);
                ASSERT_LE(ov.gate_x_min[g], ov.gate_x_max[g]);
                for (int16_t level : {GROUND, RAISED})
                    for (int r = row - 1; r <= row + 1; ++r)
                        for (int k = ov.gate_x_min[g] / TILE_SIZE; k <= ov.gate_x_max[g] / TILE_SIZE; ++k)
                            EXPECT_NE(cls(s.number, k * TILE_SIZE, r * TILE_SIZE, level), CLASS_WALL)
                                << "x " << ov.gate_x_min[g] << ".." << ov.gate_x_max[g] << " reaches a wall in column "
                                << k << " of row " << r << " on level " << level;
            }
        }
        release_overlay_maps(s.number);
    }
}

TEST_F(CourseData, GridStandsBehindTheControlLineOnTheRoad) {
    for (const ShippedCourse& s : SHIPPED) {
        SCOPED_TRACE(s.number);
        const CourseRecord& c = course_table[s.number];
        ASSERT_EQ(load_course_map(s.number), 0);
        ASSERT_EQ(load_track_points(s.number), 0);
        EXPECT_LT(c.line_x_min, c.line_x_max);
        // Steps of 4 dots touch every 16-dot cell the line crosses.
        for (int x = c.line_x_min; x <= c.line_x_max; x += 4) EXPECT_EQ(cls(s.number, x, c.line_y), 0) << x;
        EXPECT_LT(wrap_dy(track_points[0].y, c.line_y), 0) << "the first point lies ahead of the line";
        for (int g = 0; g < 8; ++g) {
            const GridPos& p = c.grid_pos[g];
            EXPECT_EQ(c.grid_dir[g], 64);
            // Larger y is further down the screen. Cars race upwards, so a positive difference
            // puts the slot behind the line.
            EXPECT_GT(wrap_dy(p.y, c.line_y), 16) << "slot " << g + 1 << " behind the line";
            EXPECT_GE(p.x, c.line_x_min + 16);
            EXPECT_LE(p.x, c.line_x_max - 16);
            for (int dx : {-12, 12})
                for (int dy : {-14, 14}) EXPECT_EQ(cls(s.number, p.x + dx, p.y + dy), 0) << "slot " << g + 1;
            // Compares each pair of slots once. Cars are 32 dots square, so 32 dots apart in
            // either direction is enough to keep them from overlapping.
            for (int h = 0; h < g; ++h) {
                const GridPos& o = c.grid_pos[h];
                EXPECT_TRUE(std::abs(o.x - p.x) >= 32 || std::abs(wrap_dy(o.y, p.y)) >= 32)
                    << "slots " << h + 1 << ", " << g + 1;
            }
            if (g > 0) {
                EXPECT_GT(wrap_dy(p.y, c.grid_pos[g - 1].y), 0) << "slot " << g + 1 << " behind slot " << g;
            }
        }
        // Slots 1 and 3 share a column and slot 2 stands in the other, each further back than the
        // one before.
        EXPECT_NE(c.grid_pos[0].x, c.grid_pos[1].x) << "two columns";
        EXPECT_EQ(c.grid_pos[0].x, c.grid_pos[2].x);
        release_overlay_maps(s.number);
    }
}

TEST_F(CourseData, WallsCatchACarThatLeavesTheTrack) {
    // From every track point, going sideways, a wall comes before the
    // edge of the map unless the car's x limit (16 or 624) comes first.
    for (const ShippedCourse& s : SHIPPED) {
        SCOPED_TRACE(s.number);
        ASSERT_EQ(load_course_map(s.number), 0);
        ASSERT_EQ(load_track_points(s.number), 0);
        for (uint16_t i = 0; i < track_point_count; ++i)
            for (int step : {-8, 8}) {
                const TrackPoint& p = track_points[i];
                bool wall = false;
                int x = p.x;
                // Steps of 8 dots look at each cell on the way at least once. The loop ends at the
                // first wall or where x leaves 16..624.
                for (; x >= 16 && x <= 624; x += step)
                    if (cls(s.number, x, p.y) == 2) {
                        wall = true;
                        break;
                    }
                if (wall) {
                    // Distances are multiples of 8, so the nearest wall accepted is 80 dots from
                    // the point.
                    EXPECT_GT(std::abs(x - p.x), 72) << "wall too close to point " << i;
                } else {
                    EXPECT_TRUE(x < 16 || x > 624);
                }
            }
        release_overlay_maps(s.number);
    }
}
