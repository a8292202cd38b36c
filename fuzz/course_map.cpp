// load_course_map with the map file, the course's overlay descriptors and
// its overlay files all taken from the input; then the lookups over the
// loaded loop and release_overlay_maps, which must leave the heap as it was.
//
// Input: a 48-byte head, then the map part, then the overlay part.
//   0      overlay_count (signed byte)
//   1      bit 0: descriptors pass through a loaded record book (its
//          checks), else they stand as filled in by hand;
//          bits 1..4: how many of the overlay files exist (0..15)
//   2      course (low 4 bits)
//   3      paragraphs / 4 of a hole left free in the heap before the load
//   4..5   map file length in bytes, modulo one row more than the biggest
//          map and one byte (a longer file loads as the biggest map)
//   6..7   length of the map part; the map file repeats it
//   8..47  8 x (first_row, last_row: 16-bit; overlay file length minus the
//          rows' bytes: signed byte, the whole at most the biggest map and
//          a row); each overlay file repeats the overlay part
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "course/course_map.h"
#include "files/buffered_file.h"
#include "files/result_codes.h"
#include "fuzz_support.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/record_book.h"

namespace {

constexpr size_t HEAD_BYTES = 48;
// The biggest map file the loader takes whole, and one row more.
constexpr size_t MAP_FILE_LIMIT = size_t(MAP_MAX_ROWS + 1) * MAP_COLUMNS;

int16_t word_at(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// Fills `out` with `length` bytes: one period of the pattern (for no part:
// j * 7 + shift, of period 256), then the filled start copied on in doubling
// runs. The store keeps a file's storage from input to input.
void repeat(std::vector<uint8_t>& out, const uint8_t* part, size_t part_size, size_t length, size_t shift) {
    out.resize(length);
    if (length == 0) return;
    const size_t period = part_size ? part_size : 256;
    size_t filled = std::min(period, length);
    if (part_size) {
        // The part from `shift` on, then its start.
        const size_t from = shift % part_size;
        const size_t tail = std::min(part_size - from, filled);
        std::memcpy(out.data(), part + from, tail);
        std::memcpy(out.data() + tail, part, filled - tail);
    } else {
        for (size_t j = 0; j < filled; ++j) out[j] = uint8_t(j * 7 + shift);
    }
    while (filled < length) {
        const size_t run = std::min(filled, length - filled);
        std::memcpy(out.data() + filled, out.data(), run);
        filled += run;
    }
}

// The definitions the race needs on every course but the overlays: a full
// grid and three laps.
void define_courses() {
    std::memset(course_table, 0, sizeof course_table);
    std::memset(car_table, 0, sizeof car_table);
    for (CourseRecord& c : course_table) {
        for (int16_t k = 0; k < CAR_COUNT; ++k) c.start_slot[k] = int16_t(k + 1);
        c.race_laps = 3;
    }
}

// The files' bytes as the store holds them: each is made in place there,
// with no copy of its own.
struct Expected {
    const std::vector<uint8_t>& map() const { return *map_bytes; }
    const std::vector<uint8_t>& overlay(int16_t i) const { return *overlay_bytes[i]; }
    const std::vector<uint8_t>* map_bytes = nullptr;
    const std::vector<uint8_t>* overlay_bytes[OVERLAYS_MAX] = {};
    int16_t count = 0;
};

// The overlay the lookups should find for a row.
int16_t overlay_for_row(const CourseRecord& c, int16_t count, int32_t row) {
    for (int16_t i = 0; i < count; ++i)
        if (c.overlays[i].first_row <= row && row <= c.overlays[i].last_row) return i;
    return -1;
}

uint16_t block_bytes(const OverlayRecord& o) { return uint16_t((o.last_row - o.first_row + 1) * 40); }

// Whether a load may give `r` for this input. With `middle` paragraphs
// unallocated between the work area and the blocks, an overlay block that
// would not fit there may be refused for want of memory.
bool result_allowed(int16_t r, const CourseRecord& c, bool valid, const Expected& e, int present, uint32_t middle) {
    if (!valid) return r == ERR_FILE_MISSING;
    const size_t rows = e.map().size() / 40 < 512 ? e.map().size() / 40 : 512;
    if (rows < 25) return r == ERR_FILE_MISSING;
    uint32_t taken = 0;
    for (int16_t i = 0; i < e.count; ++i) {
        const OverlayRecord& o = c.overlays[i];
        if (o.last_row < 0 || size_t(o.last_row) >= rows || i >= present) return r == ERR_FILE_MISSING;
        const uint16_t bytes = block_bytes(o);
        if (bytes == 0) return r == ERR_NO_MEMORY;
        taken += uint32_t(bytes + 15) / 16 + 1;
        if (taken > middle && r == ERR_NO_MEMORY) return true;
        if (e.overlay(i).size() < bytes) return r == ERR_READ_SHORT;
    }
    return r == 0;
}

void check_lookups(int16_t course, const Expected& e) {
    const CourseRecord& c = course_table[course];
    const int32_t h = map_height();
    const int16_t rows = int16_t(map_rows);
    // Rows spread over the map, both ends and around every overlay's edges.
    std::vector<int16_t> sample_rows;
    for (int16_t r = 0; r < rows; r = int16_t(r + (rows + 3) / 4)) sample_rows.push_back(r);
    for (int16_t i = 0; i < e.count; ++i)
        for (int d = 0; d <= 1; ++d) {
            sample_rows.push_back(int16_t(c.overlays[i].first_row - d));
            sample_rows.push_back(int16_t(c.overlays[i].last_row + d));
        }
    sample_rows.push_back(int16_t(rows - 1));
    for (int32_t row : {-2, -1, int32_t(rows), rows + 1}) sample_rows.push_back(int16_t(row));
    for (int16_t row : sample_rows)
        if (find_overlay(course, row) != overlay_for_row(c, e.count, row)) __builtin_trap();
    // Each row and wrap looks at a third of these columns, the next row and
    // wrap at the next third, so every column meets every kind of row.
    const int16_t xs[] = {0, 15, 16, 623, 639, 640, -1, 32767, -32768};
    constexpr size_t XS_PER_LOOK = 3;
    constexpr size_t LOOKS = std::size(xs) / XS_PER_LOOK;
    size_t row_look = 0;
    for (int16_t r : sample_rows) {
        if (r < 0 || r >= rows) continue;
        ++row_look;
        size_t wrap_look = 0;
        for (int32_t wrap : {-h, int32_t(0), h}) {
            const size_t first = (row_look + wrap_look++) % LOOKS * XS_PER_LOOK;
            const int32_t y = int32_t(r) * 16 + 9 + wrap;
            if (y < -32768 || y > 32767) continue;
            for (size_t k = first; k < first + XS_PER_LOOK; ++k) {
                const int16_t x = xs[k];
                for (int16_t level : {int16_t(0), int16_t(1), int16_t(-1)}) {
                    const uint8_t got = cell_code(course, x, int16_t(y), level);
                    if (x < 0 || x > 639) continue;
                    const int16_t ov = overlay_for_row(c, e.count, r);
                    uint8_t want = e.map()[size_t(r) * 40 + size_t(x / 16)];
                    if (ov >= 0 && level != 0) {
                        const size_t off = size_t(r - c.overlays[ov].first_row) * 40 + size_t(x / 16);
                        want = off < block_bytes(c.overlays[ov]) ? e.overlay(ov)[off] : 0;
                    }
                    if (got != want) __builtin_trap();
                }
            }
        }
    }
    const int32_t ys[] = {-1, 0, 1, h - 1, h, h + 1, -h, -h - 1, 5 * h + 3, -32768, 32767, INT32_MIN, INT32_MAX};
    for (int32_t y : ys) {
        const int16_t w = wrap_y(y);
        if (w < 0 || w >= h || (int64_t(y) - w) % h != 0) __builtin_trap();
    }
    const int16_t ends[] = {0, 1, int16_t(h / 2 - 1), int16_t(h / 2), int16_t(h / 2 + 1), int16_t(h - 1)};
    for (int16_t y1 : ends)
        for (int16_t y2 : ends) {
            const int16_t d = wrap_dy(y1, y2);
            // The point half a loop away comes out as +H/2.
            if (d <= -h / 2 || d > h / 2 || (int32_t(d) - (y1 - y2)) % h != 0) __builtin_trap();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD_BYTES) return 0;
    fuzz_machine();
    const uint8_t* head = data;
    const int16_t course = int16_t(head[2] & 15);
    const bool through_book = head[1] & 1;
    const int present = (head[1] >> 1) & 15;
    const size_t map_length = size_t(uint16_t(word_at(head + 4))) % (MAP_FILE_LIMIT + 1);
    size_t map_part = size_t(uint16_t(word_at(head + 6)));
    const uint8_t* body = data + HEAD_BYTES;
    const size_t body_size = size - HEAD_BYTES;
    if (map_part > body_size) map_part = body_size;
    const uint8_t* ov_part = body + map_part;
    const size_t ov_part_size = body_size - map_part;

    define_courses();
    CourseRecord& c = course_table[course];
    c.overlay_count = int16_t(int8_t(head[0]));
    static Expected e;
    e.count = c.overlay_count < 0 ? 0 : c.overlay_count > OVERLAYS_MAX ? OVERLAYS_MAX : c.overlay_count;
    char name[16];
    std::snprintf(name, sizeof name, "zoltmap.%03d", course);
    std::vector<uint8_t>& map = fuzz_store().bytes(name);
    repeat(map, body, map_part, map_length, 0);
    e.map_bytes = &map;
    for (int i = 0; i < OVERLAYS_MAX; ++i) {
        const uint8_t* d = head + 8 + 5 * i;
        OverlayRecord& o = c.overlays[i];
        o.first_row = word_at(d);
        o.last_row = word_at(d + 2);
        o.overlay_data = FarAddress{0x1234, 0x5678};  // whatever an older run left
        std::snprintf(name, sizeof name, "zoltmap%d.%03d", i, course);
        if (i >= present) {
            fuzz_store().remove(name);
            e.overlay_bytes[i] = nullptr;
            continue;
        }
        int32_t length = int32_t(block_bytes(o)) + int8_t(d[4]);
        if (length < 0) length = 0;
        if (length > int32_t(MAP_FILE_LIMIT)) length = int32_t(MAP_FILE_LIMIT);
        std::vector<uint8_t>& overlay = fuzz_store().bytes(name);
        repeat(overlay, ov_part, ov_part_size, size_t(length), size_t(i) * 41);
        e.overlay_bytes[i] = &overlay;
    }

    fuzz_fresh_heap();
    if (through_book) {
        // The book as a save lays it out, the course table and then the car
        // table (the save itself is the record_book target's).
        std::vector<uint8_t>& book = fuzz_store().bytes("zolt.dat");
        book.resize(RECORD_BOOK_BYTES);
        std::memcpy(book.data(), course_table, COURSE_TABLE_BYTES);
        std::memcpy(book.data() + COURSE_TABLE_BYTES, car_table, CAR_TABLE_BYTES);
        course_definitions_valid = 0;
        if (record_book_load("zolt.dat") != 0) __builtin_trap();
    } else {
        course_definitions_valid = 0xFFFF;
    }
    // A hole high in the heap that overlay blocks may fill.
    const uint16_t hole = head[3] ? mem_alloc_para(uint16_t(head[3] * 4)) : 0;
    const uint16_t pin = mem_alloc(16);
    if (hole) mem_free(hole);
    const uint32_t free_before = fuzz_heap_free_paragraphs();
    const uint32_t middle = uint32_t(heap_lowest - heap_bottom);

    const int16_t r = load_course_map(course);
    if (file_handle != -1) __builtin_trap();
    const bool valid = (course_definitions_valid & (1u << course)) != 0;
    if (!result_allowed(r, c, valid, e, present, middle)) __builtin_trap();
    if (r != 0) {
        if (fuzz_heap_free_paragraphs() != free_before) __builtin_trap();
        for (const OverlayRecord& o : c.overlays)
            if (o.overlay_data.seg != 0) __builtin_trap();
    } else {
        const size_t rows = e.map().size() / 40 < 512 ? e.map().size() / 40 : 512;
        if (!(course_definitions_valid & (1u << course)) || map_rows != rows || rows < 25) __builtin_trap();
        if (std::memcmp(course_map, e.map().data(), rows * 40) != 0) __builtin_trap();
        for (int16_t i = 0; i < e.count; ++i) {
            const OverlayRecord& o = c.overlays[i];
            const uint16_t bytes = block_bytes(o);
            if (o.overlay_data.seg == 0 || e.overlay(i).size() < bytes) __builtin_trap();
            if (std::memcmp(far_ram(o.overlay_data.seg, o.overlay_data.off), e.overlay(i).data(), bytes) != 0)
                __builtin_trap();
        }
        check_lookups(course, e);
    }
    release_overlay_maps(course);
    for (const OverlayRecord& o : c.overlays)
        if (r == 0 && o.overlay_data.seg != 0) __builtin_trap();
    if (fuzz_heap_free_paragraphs() != free_before) __builtin_trap();
    mem_free(pin);
    return 0;
}
