#include "course/course_map.h"

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "machine/bus.h"
#include "records/record_book.h"
#include "text/str_format.h"

uint8_t course_map[MAP_MAX_ROWS * MAP_COLUMNS];
uint32_t map_rows = 0;

namespace {

constexpr uint16_t ROW_BYTES = uint16_t(MAP_COLUMNS);

void map_file_name(char* name, int16_t course) {
    // "zoltmap.000" with the course number as its extension.
    str_format(name, "zoltmap.%03u", {course});
}

void overlay_file_name(char* name, int16_t index, int16_t course) {
    str_format(name, "zoltmap%1u.%03u", {index, course});
}

uint16_t overlay_bytes(const OverlayRecord& ov) { return uint16_t((ov.last_row - ov.first_row + 1) * MAP_COLUMNS); }

void release_first(CourseRecord& c, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
        FarAddress& a = c.overlays[i].overlay_data;
        if (a.seg != 0) mem_free(a.seg);
        a = FarAddress{0, 0};
    }
}

// The size of the file `name` in bytes; -1 when it cannot be opened.
int32_t size_of(const char* name) {
    if (!file_ropen(name)) return -1;
    const int32_t size = file_size();
    file_close();
    return size;
}

// Whether the map files of the course hold every row its overlays name.
// A course without its map file is no misfit: it is absent.
bool overlays_fit(int16_t course) {
    const CourseRecord& c = course_table[course];
    char name[16];
    map_file_name(name, course);
    const int32_t map_size = size_of(name);
    if (map_size < 0) return true;
    const uint32_t rows = uint32_t(map_size) / ROW_BYTES;
    const uint32_t usable = rows < uint32_t(MAP_MAX_ROWS) ? rows : uint32_t(MAP_MAX_ROWS);
    for (int16_t i = 0; i < overlays_used(c); ++i) {
        const OverlayRecord& ov = c.overlays[i];
        if (uint32_t(ov.last_row) >= usable) return false;
        overlay_file_name(name, i, course);
        if (size_of(name) < int32_t(overlay_bytes(ov))) return false;
    }
    return true;
}

}  // namespace

namespace {

// course_maps_check's body; `every_map` opens the maps of courses without
// overlays too, though nothing can misfit there.
void check_maps(const char* book, bool every_map) {
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        if (!(course_definitions_valid & (1u << k))) continue;
        if (!every_map && overlays_used(course_table[k]) <= 0) continue;
        if (overlays_fit(k)) continue;
        course_definitions_valid = uint16_t(course_definitions_valid & ~(1u << k));
        sys_error_line({book, ": the course ", course_table[k].course_name,
                        " has overlay rows its map files do not hold; it cannot be raced"});
    }
}

}  // namespace

void course_maps_check(const char* book) { check_maps(book, false); }

void course_maps_check_every_map(const char* book) { check_maps(book, true); }

int16_t load_course_map(int16_t course) {
    CourseRecord& c = course_table[course];
    // A definition that failed the record book's checks has no map.
    if (!(course_definitions_valid & (1u << course))) return ERR_FILE_MISSING;
    // Each load takes new blocks; the addresses left from before mean nothing.
    for (OverlayRecord& ov : c.overlays) ov.overlay_data = FarAddress{0, 0};
    char name[16];
    map_file_name(name, course);
    if (!file_ropen(name)) return ERR_FILE_MISSING;
    map_rows = 0;
    // Stop at the map area's end: a longer file is outside the format.
    while (map_rows < uint32_t(MAP_MAX_ROWS)) {
        if (file_read(ROW_BYTES, &course_map[map_rows * ROW_BYTES]) < ROW_BYTES) break;
        ++map_rows;
    }
    file_close();
    if (map_rows < uint32_t(MAP_MIN_ROWS)) {
        map_rows = 0;
        return ERR_FILE_MISSING;
    }

    const int16_t count = overlays_used(c);
    for (int16_t i = 0; i < count; ++i) {
        OverlayRecord& ov = c.overlays[i];
        // Rows outside the map cannot be drawn or driven on.
        if (uint32_t(ov.last_row) >= map_rows) {
            release_first(c, i);
            return ERR_FILE_MISSING;
        }
        overlay_file_name(name, i, course);
        if (!file_ropen(name)) {
            release_first(c, i);
            return ERR_FILE_MISSING;
        }
        const uint16_t size = overlay_bytes(ov);
        const uint16_t seg = mem_alloc(size);
        if (seg == 0) {
            file_close();
            release_first(c, i);
            return ERR_NO_MEMORY;
        }
        ov.overlay_data = FarAddress{0, seg};
        if (file_read(size, FarPtr{seg, 0}) < size) {
            file_close();
            release_first(c, int16_t(i + 1));
            return ERR_READ_SHORT;
        }
        file_close();
    }
    return 0;
}

void release_overlay_maps(int16_t course) {
    CourseRecord& c = course_table[course];
    release_first(c, overlays_used(c));
}

uint16_t course_maps_present() {
    uint16_t mask = 0;
    char name[16];
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        if (!(course_definitions_valid & (1u << k))) continue;
        map_file_name(name, k);
        if (file_exist(name)) mask = uint16_t(mask | (1u << k));
    }
    return mask;
}

uint8_t cell_code(int16_t course, int16_t x, int16_t y, int16_t level) {
    const int16_t row = int16_t(wrap_y(y) >> 4);
    const int16_t column = int16_t(x >> 4);
    // Only a car above the ground reads an overlay.
    const int16_t ov = level != 0 ? find_overlay(course, row) : int16_t(-1);
    if (ov >= 0) {
        const OverlayRecord& o = course_table[course].overlays[ov];
        const int32_t offset = int32_t(row - o.first_row) * MAP_COLUMNS + column;
        // Column 40 of the overlay's last row lies past its block: code 0.
        if (offset < 0 || offset >= int32_t(overlay_bytes(o))) return 0;
        return *far_ram(o.overlay_data.seg, uint16_t(o.overlay_data.off + offset));
    }
    // Column 40 reads the first cell of the next row, the map area's end
    // reads row 0 again.
    int32_t offset = int32_t(row) * MAP_COLUMNS + column;
    const int32_t size = int32_t(map_rows) * MAP_COLUMNS;
    if (size == 0) return 0;
    offset %= size;
    if (offset < 0) offset += size;
    return course_map[offset];
}

void box_cell_codes_exact(int16_t course, int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t level0,
                          int16_t level1, uint8_t codes[4]) {
    codes[0] = cell_code(course, x0, y0, level0);
    codes[1] = cell_code(course, x1, y0, level0);
    codes[2] = cell_code(course, x0, y1, level1);
    codes[3] = cell_code(course, x1, y1, level1);
}
