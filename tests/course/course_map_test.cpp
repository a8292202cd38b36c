#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "course/course_map.h"
#include "course/track_points.h"
#include "files/result_codes.h"
#include "support/course_list.h"
#include "support/prepared_machine.h"

namespace {

// A map of `rows` rows whose cell (row, column) holds (row * 7 + column) & FFh.
std::vector<uint8_t> numbered_map(int rows, int extra_bytes = 0) {
    std::vector<uint8_t> m(size_t(rows * 40 + extra_bytes));
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t((i / 40) * 7 + i % 40);
    return m;
}

uint8_t numbered_cell(int row, int column) { return uint8_t(row * 7 + column); }

class CourseMap : public PreparedMachine {
protected:
    // Course 2 with one overlay over rows first..last, in file zoltmap0.002
    // holding `bytes` bytes of code (i % 3 == 0 ? 84h : 0) -- a wall picture
    // on every third cell.
    void add_overlay(int index, int first, int last, size_t bytes) {
        CourseRecord& c = course_table[2];
        c.overlay_count = int16_t(index + 1);
        c.overlays[index].first_row = int16_t(first);
        c.overlays[index].last_row = int16_t(last);
        std::vector<uint8_t> ov(bytes);
        for (size_t i = 0; i < bytes; ++i) ov[i] = i % 3 == 0 ? 0x84 : 0x00;
        write_file("zoltmap" + std::to_string(index) + ".002", ov);
    }
};

TEST_F(CourseMap, RowCountsFromFileLength) {
    const struct {
        int bytes;
        int16_t result;
        uint32_t rows;
    } cases[] = {
        {10240, 0, 256},                      // H = 4096
        {20490, 0, 512},                      // trailing part of a row ignored
        {20480 + 4000, 0, 512},               // rows beyond the map area are not read
        {24 * 40 + 39, ERR_FILE_MISSING, 0},  // less than one screen
        {0, ERR_FILE_MISSING, 0},
    };
    for (const auto& c : cases) {
        write_file("zoltmap.002", numbered_map(c.bytes / 40, c.bytes % 40));
        EXPECT_EQ(load_course_map(2), c.result) << c.bytes;
        EXPECT_EQ(map_rows, c.rows) << c.bytes;
    }
    write_file("zoltmap.002", numbered_map(600));
    ASSERT_EQ(load_course_map(2), 0);
    EXPECT_EQ(course_map[511 * 40 + 39], numbered_cell(511, 39));
    EXPECT_EQ(load_course_map(3), ERR_FILE_MISSING);
}

TEST_F(CourseMap, WrapArithmeticOnTheLoop) {
    write_file("zoltmap.002", numbered_map(256));
    ASSERT_EQ(load_course_map(2), 0);
    const int32_t h = map_height();
    ASSERT_EQ(h, 4096);
    EXPECT_EQ(wrap_y(-1), h - 1);
    EXPECT_EQ(wrap_y(h), 0);
    EXPECT_EQ(wrap_y(-3 * h - 5), h - 5);
    EXPECT_EQ(wrap_y(7 * h + 9), 9);
    EXPECT_EQ(wrap_dy(10, int16_t(h - 10)), 20);
    EXPECT_EQ(wrap_dy(int16_t(h - 10), 10), -20);
    EXPECT_EQ(wrap_dy(100, 40), 60);
    EXPECT_EQ(wrap_dy(40, 100), -60);
}

// wrap_y and wrap_dy against their arithmetic written out, over every
// height of 0..512 rows: y on, next to and far off the map, and differences
// at and around plus and minus half the height.
TEST(WrapArithmetic, EqualsTheRemainderAndTheHalfHeightSteps) {
    const uint32_t rows_before = map_rows;
    for (uint32_t rows = 0; rows <= uint32_t(MAP_MAX_ROWS); ++rows) {
        map_rows = rows;
        const int32_t h = int32_t(rows) * TILE_SIZE;
        const int32_t half = h / 2;
        for (const int32_t y : {-3 * h - 5, -h - 1, -h, -1, 0, 1, half, h - 1, h, h + 1, 2 * h, 7 * h + 9, -32768,
                                32767, 100000, -100000}) {
            int32_t expected = 0;
            if (h > 0) expected = (y % h + h) % h;
            ASSERT_EQ(wrap_y(y), expected) << rows << " rows, y " << y;
        }
        for (const int32_t a : {0, 1, half - 1, half, half + 1, h - 1, h, 32767, -32768})
            for (const int32_t b : {0, 1, half - 1, half, half + 1, h - 1, h, -1, -half, -half - 1}) {
                int32_t d = int16_t(a - b);
                if (d >= half) d -= h;
                if (d <= -half) d += h;
                ASSERT_EQ(wrap_dy(int16_t(a), int16_t(b)), int16_t(d)) << rows << " rows, " << a << " - " << b;
            }
    }
    map_rows = rows_before;
}

TEST_F(CourseMap, CellCodeReadsBaseMapOrOverlayByLevel) {
    write_file("zoltmap.002", numbered_map(256));
    add_overlay(0, 100, 147, 48 * 40);
    ASSERT_EQ(load_course_map(2), 0);
    const struct {
        int x, y, level;
        uint8_t code;
    } cases[] = {
        {5 * 16 + 3, 20 * 16 + 15, 0, numbered_cell(20, 5)},
        {5 * 16, 100 * 16, 0, numbered_cell(100, 5)},  // ground cars ignore overlays
        {6 * 16, 100 * 16, 1, 0x84},                   // overlay cell 6
        {7 * 16, 100 * 16, 1, 0x00},
        {6 * 16, 100 * 16, -1, 0x84},                     // any level but 0 is raised
        {639, 4096 + 20 * 16, 0, numbered_cell(20, 39)},  // y wraps
        {640, 20 * 16, 0, numbered_cell(21, 0)},          // column 40: next row
        {640, 255 * 16, 0, numbered_cell(0, 0)},          // ... row 0 after the last
        {640, 147 * 16, 1, 0x00},                         // past the overlay block
        {640, 146 * 16, 1, uint8_t((47 * 40) % 3 == 0 ? 0x84 : 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cell_code(2, int16_t(c.x), int16_t(c.y), int16_t(c.level)), c.code)
            << c.x << "," << c.y << "," << c.level;
}

// The box reader against cell_code over the loop's seam, columns -1..41,
// both levels and an overlay whose last row ends the map, on maps of 512,
// 256 and 25 rows (the first fills the map area: column 40 of its last row
// is past the area's end). No two cells in reach of a wrong offset hold the
// same code, and a shorter map lies over what the longer one left.
TEST_F(CourseMap, BoxCellCodesAreThoseOfCellCode) {
    uint32_t seed = 1;
    auto next = [&seed](int32_t span) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(span));
    };
    for (const int rows : {512, 256, 25}) {
        std::vector<uint8_t> map(size_t(rows * 40));
        for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(1 + i % 251);
        write_file("zoltmap.002", map);
        add_overlay(0, rows - 20, rows - 1, size_t(20 * 40));
        ASSERT_EQ(load_course_map(2), 0) << rows;
        const int32_t h = map_height();
        const int16_t xs[] = {-17, -16, -1, 0, 15, 16, 623, 624, 639, 640, 655, 656, 671};
        const int16_t ys[] = {
            int16_t(-2 * h), int16_t(-h - 1), int16_t(-h),        -17,           -16, -1, 0, 16, int16_t(h - 16),
            int16_t(h - 1),  int16_t(h),      int16_t(2 * h - 1), int16_t(2 * h)};
        std::vector<std::array<int16_t, 6>> cases;
        for (int16_t x : xs)
            for (int16_t y : ys)
                for (int step : {-16, 16})
                    cases.push_back({x, int16_t(x + step), y, int16_t(y - step), 0, int16_t(y & 1)});
        for (int i = 0; i < 4000; ++i)
            cases.push_back({int16_t(next(700) - 30), int16_t(next(700) - 30), int16_t(next(3 * h) - h),
                             int16_t(next(3 * h) - h), int16_t(next(4) == 0), int16_t(next(4) == 0)});
        for (const auto& c : cases) {
            uint8_t codes[4];
            box_cell_codes(2, c[0], c[1], c[2], c[3], c[4], c[5], codes);
            const uint8_t exact[4] = {cell_code(2, c[0], c[2], c[4]), cell_code(2, c[1], c[2], c[4]),
                                      cell_code(2, c[0], c[3], c[5]), cell_code(2, c[1], c[3], c[5])};
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(codes[k], exact[k]) << rows << " rows: " << c[0] << "," << c[1] << " " << c[2] << "," << c[3]
                                              << " levels " << c[4] << "," << c[5] << " corner " << k;
        }
        release_overlay_maps(2);
    }
}

TEST_F(CourseMap, FindOverlayByRow) {
    CourseRecord& c = course_table[4];
    c.overlay_count = 2;
    c.overlays[0] = {};
    c.overlays[0].first_row = 10;
    c.overlays[0].last_row = 20;
    c.overlays[1].first_row = 30;
    c.overlays[1].last_row = 30;
    const struct { int16_t row, found; } cases[] = {{9, -1}, {10, 0}, {20, 0}, {21, -1}, {30, 1}, {31, -1}};
    for (const auto& k : cases) EXPECT_EQ(find_overlay(4, k.row), k.found) << k.row;
    c.overlay_count = 0;
    EXPECT_EQ(find_overlay(4, 10), -1);
    c.overlay_count = -3;
    EXPECT_EQ(find_overlay(4, 10), -1);
}

TEST_F(CourseMap, OverlayCountZeroOpensNoOverlayFile) {
    write_file("zoltmap.002", numbered_map(256));
    add_overlay(0, 100, 147, 48 * 40);
    course_table[2].overlay_count = 0;
    ASSERT_EQ(load_course_map(2), 0);
    EXPECT_EQ(course_table[2].overlays[0].overlay_data.seg, 0);
}

// A failing load gives back what it took: the attract title may try a
// broken course any number of times without the heap running dry.
TEST_F(CourseMap, FailedLoadsGiveTheirBlocksBack) {
    write_file("zoltmap.002", numbered_map(256));
    add_overlay(0, 10, 57, 48 * 40);
    add_overlay(1, 100, 147, 48 * 40);
    add_overlay(2, 200, 247, 48 * 40 - 1);  // one byte short
    const uint16_t probe = mem_alloc(16);
    mem_free(probe);
    for (int attempt = 0; attempt < 400; ++attempt) {
        ASSERT_EQ(load_course_map(2), ERR_READ_SHORT) << attempt;
    }
    std::filesystem::remove("zoltmap2.002");
    for (int attempt = 0; attempt < 400; ++attempt) ASSERT_EQ(load_course_map(2), ERR_FILE_MISSING);
    EXPECT_EQ(mem_alloc(16), probe);
    for (const OverlayRecord& o : course_table[2].overlays) EXPECT_EQ(o.overlay_data.seg, 0);
}

TEST_F(CourseMap, LoadedOverlaysAreReleased) {
    write_file("zoltmap.002", numbered_map(256));
    add_overlay(0, 10, 57, 48 * 40);
    const uint16_t probe = mem_alloc(16);
    mem_free(probe);
    for (int attempt = 0; attempt < 400; ++attempt) {
        ASSERT_EQ(load_course_map(2), 0);
        release_overlay_maps(2);
    }
    EXPECT_EQ(mem_alloc(16), probe);
}

TEST_F(CourseMap, OverlayRowsOutsideTheMapRefuseTheCourse) {
    write_file("zoltmap.002", numbered_map(256));
    add_overlay(0, 250, 297, 48 * 40);
    EXPECT_EQ(load_course_map(2), ERR_FILE_MISSING);
}

TEST_F(CourseMap, PresentMapsAsBitMask) {
    const std::vector<int16_t> courses = test_support::listed_course_numbers();
    ASSERT_GE(courses.size(), 3u) << test_support::course_list_path();
    for (int16_t k : courses) write_file(test_support::course_file("zoltmap", k), numbered_map(25));
    const uint16_t mask = test_support::listed_course_mask();
    EXPECT_EQ(course_maps_present(), mask);
    course_definitions_valid = uint16_t(~(1u << courses[2]));
    EXPECT_EQ(course_maps_present(), mask & ~(1u << courses[2]));
}

TEST_F(CourseMap, TrackPointCounts) {
    const struct {
        size_t bytes;
        int16_t result;
        uint16_t count;
    } cases[] = {{76, 0, 19},      {78, 0, 19}, {116, 0, 29}, {3, ERR_FILE_MISSING, 0}, {0, ERR_FILE_MISSING, 0},
                 {300 * 4, 0, 256}};
    for (const auto& c : cases) {
        std::vector<uint8_t> f(c.bytes);
        for (size_t i = 0; i + 3 < c.bytes; i += 4) {
            const uint16_t n = uint16_t(i / 4);
            f[i] = uint8_t(n + 100);
            f[i + 1] = uint8_t((n + 100) >> 8);
            f[i + 2] = uint8_t(n);
            f[i + 3] = 0x10;
        }
        write_file("zoltpos.007", f);
        EXPECT_EQ(load_track_points(7), c.result) << c.bytes;
        EXPECT_EQ(track_point_count, c.count) << c.bytes;
    }
    EXPECT_EQ(track_points[255].x, 255 + 100);
    EXPECT_EQ(track_points[255].y, 0x1000 + 255);
    EXPECT_EQ(load_track_points(8), ERR_FILE_MISSING);
}

}  // namespace
