// zoltrax_bookgen OUT BOOK DEFDIR: the fresh record book. Courses with a
// definition zoltdef.NNN in DEFDIR take their grid, control line and
// overlays from it; the others get a plain grid that nothing races on.
// Every record starts empty: times NO_TIME, holders 0, best rank 9, the
// best ranking all FFFFh.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "book_desc.h"
#include "byte_file.h"
#include "course_extension.h"
#include "records/record_book.h"

static_assert(std::endian::native == std::endian::little, "the record book is a little-endian byte image");

namespace {

template <size_t N>
void put_text(char (&field)[N], const std::string& s) {
    // Clearing the whole field and copying at most N - 1 characters leaves a terminating zero even
    // when the text is cut, and no stray bytes behind a short one.
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(s.size(), N - 1));
}

// A file that cannot be opened is not an error: false tells main to use the plain grid. A file too
// short for the record throws, while bytes beyond the record are ignored.
bool read_definition(const std::string& path, CourseRecord& def) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(&def), sizeof def);
    if (in.gcount() != std::streamsize(sizeof def)) throw std::runtime_error(path + ": short course definition");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zoltrax_bookgen OUT BOOK DEFDIR\n");
        return 2;
    }
    try {
        const BookDesc book = read_book_desc(argv[2]);
        static CourseRecord courses[COURSE_COUNT];
        static CarRecord cars[CAR_COUNT];
        // The tables are later copied out as raw bytes, so everything not set below reaches the
        // file as zero.
        std::memset(courses, 0, sizeof courses);
        std::memset(cars, 0, sizeof cars);
        for (int k = 0; k < COURSE_COUNT; ++k) {
            CourseRecord& c = courses[k];
            const CourseText& t = book.courses[size_t(k)];
            const std::string num = course_extension(k);
            CourseRecord def;
            // Cleared for each course, so nothing carries over from the definition before it.
            std::memset(&def, 0, sizeof def);
            if (read_definition(std::string(argv[3]) + "/zoltdef." + num, def)) {
                // Only the grid, the control line and the overlays are taken from the definition;
                // texts, laps and start slots come from the book below in either case.
                std::memcpy(c.grid_pos, def.grid_pos, sizeof c.grid_pos);
                std::memcpy(c.grid_dir, def.grid_dir, sizeof c.grid_dir);
                c.line_x_min = def.line_x_min;
                c.line_x_max = def.line_x_max;
                c.line_y = def.line_y;
                c.overlay_count = def.overlay_count;
                std::memcpy(c.overlays, def.overlays, sizeof c.overlays);
            } else {
                for (int s = 0; s < 8; ++s) {
                    // Two staggered columns, each slot 26 further down: slot 0 is at (290, 7448)
                    // and slot 7 at (350, 7630). The control line lies 32 above slot 0 and spans
                    // both columns.
                    c.grid_pos[s] = {int16_t(s % 2 ? 350 : 290), int16_t(7448 + 26 * s)};
                    c.grid_dir[s] = 64;
                }
                c.line_x_min = 248;
                c.line_x_max = 392;
                c.line_y = 7416;
            }
            put_text(c.course_name, t.name);
            put_text(c.course_info, t.info);
            put_text(c.course_title, t.title);
            for (int i = 0; i < 8; ++i) c.start_slot[i] = int16_t(t.slots[size_t(i)]);
            c.race_laps = uint16_t(t.laps);
            c.record_lap = c.best_lap = c.record_total = c.best_total = NO_TIME;
            // The tables by lap have 17 entries and the split tables 16, hence two loops.
            for (int i = 0; i < 17; ++i) c.record_by_lap[i] = c.best_by_lap[i] = NO_TIME;
            for (int i = 0; i < 16; ++i) c.record_splits[i] = c.best_splits[i] = NO_TIME;
            c.best_rank = BEST_RANK_NONE;
            std::memset(c.best_ranking, 0xFF, sizeof c.best_ranking);
        }
        for (int k = 0; k < CAR_COUNT; ++k) {
            CarRecord& r = cars[k];
            const CarText& t = book.cars[size_t(k)];
            put_text(r.car_name, t.name);
            put_text(r.car_team, t.team);
            r.pattern_base = int16_t(t.pattern_base);
            r.car_number = int16_t(t.number);
            // Reading 16 entries is within bounds because read_book_desc refuses a car with any
            // other number of steps.
            for (int i = 0; i < 16; ++i) r.accel_table[i] = int16_t(t.accel[size_t(i)]);
            r.top_speed = int16_t(t.top_speed);
            r.speed_cap = int16_t(t.top_speed);
            r.start_delay = uint16_t(t.start_delay);
            r.active = 1;
            r.lap = 1;
            for (uint16_t& l : r.lap_clock) l = NO_TIME;
            // Must follow the loop, which sets every entry to NO_TIME, including this one.
            r.lap_clock[0] = 0;
        }
        Bytes out(RECORD_BOOK_BYTES);
        // The courses come first and the cars directly behind them. The file is written only after
        // every input has been read, so a bad book or definition leaves an existing OUT untouched.
        std::memcpy(out.data(), courses, COURSE_TABLE_BYTES);
        std::memcpy(out.data() + COURSE_TABLE_BYTES, cars, CAR_TABLE_BYTES);
        write_bytes(argv[1], out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoltrax_bookgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
