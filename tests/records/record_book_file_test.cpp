/*
 * Saves and loads the record book and checks its exact byte layout, its refusal of short or
 * unusable data, and what becomes of the old book when a save fails or is cut short. The tests
 * fill the global course and car tables, save them, alter or rename the files, and load again to
 * see which values come back. A save works through zolt.tmp and a recovery copy, zolt.$$$, and
 * many cases here set up one of the states in between. The last group checks how a file name is
 * placed in the program's own directory.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include "course/course_map.h"
#include "files/files_reset.h"
#include "files/result_codes.h"
#include "records/record_book.h"
#include "support/prepared_machine.h"

namespace {

// Low byte first. There is no range check, so off + 1 must lie inside the file; the tests check
// the size or use offsets within a complete book.
uint16_t word_at(const std::vector<uint8_t>& f, size_t off) { return uint16_t(f[off] | (f[off + 1] << 8)); }

// A sound definition for every course: eight different grid slots, 3 laps.
void define_courses() {
    // Clears the whole table, so names, overlays and times of an earlier step are gone too; a test
    // sets its own values after this call. The car table is left as it is.
    std::memset(course_table, 0, sizeof course_table);
    for (CourseRecord& c : course_table) {
        for (int16_t k = 0; k < CAR_COUNT; ++k) c.start_slot[k] = int16_t(k + 1);
        c.race_laps = 3;
    }
}

class RecordBook : public PreparedMachine {};

// Makes writes beyond `bytes` fail for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, and the code under test can report
        // it.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_F(RecordBook, FormatTime) {
    // There are 57 ticks to a second and the hundredths are cut, not rounded. For 0xFFFE, 65534 /
    // 57 gives 1149 seconds, which is 19'09, with 41 ticks over, and 41 * 100 / 57 is 71. The
    // backslashes between question marks keep them from being read as trigraphs.
    const struct {
        uint16_t t;
        const char* text;
    } cases[] = {
        {3419, "00'59\"98"}, {3420, "01'00\"00"},       {56, "00'00\"98"},     {0, "00'00\"00"},
        {57, "00'01\"00"},   {NO_TIME, "?\?'?\?\"?\?"}, {0xFFFE, "19'09\"71"},
    };
    for (const auto& c : cases) EXPECT_STREQ(format_time(c.t), c.text) << c.t;
}

TEST_F(RecordBook, ByteImageOffsets) {
    // The values below go into first, last and middle elements of the arrays, so that a field of
    // the wrong size or place shifts at least one of them.
    define_courses();
    CourseRecord& c = course_table[5];
    std::strcpy(c.course_name, "NAME");
    c.start_slot[3] = 7;
    c.grid_pos[1] = {0x1234, -2};
    c.line_y = 0x0BCD;
    c.race_laps = 16;
    c.overlay_count = 1;
    c.overlays[0].first_row = 0x0102;
    c.overlays[0].gate_delta[7] = -1;
    c.record_lap = 0x0A0B;
    c.record_by_lap[16] = 0x1111;
    c.best_lap = 0x2222;
    c.record_total = 0x3333;
    c.record_splits[15] = 0x4444;
    c.best_rank = 9;
    c.best_ranking[16][7] = -1;
    c.best_ranking[0][0] = 0x0506;
    CarRecord& car = car_table[2];
    car.car_number = 0x0047;      // values a car may hold: two digits,
    car.accel_table[0] = 0x0038;  // a speed below 64
    car.speed_cap = 0x0909;
    car.start_delay = 0x0A0A;
    car.lap_clock[16] = 0x0B0B;
    car.wraps[1] = 0x0C0D0E0F;
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    const std::vector<uint8_t> f = read_file("zolt.dat");
    // Sixteen courses of 1234 bytes make 19744, and eight cars of 244 bytes add 1952. The car
    // offsets below start from that 19744.
    ASSERT_EQ(f.size(), 21696u);
    const size_t base = 5 * 1234;
    const struct {
        size_t offset;
        uint16_t value;
    } words[] = {
        {base + 0, 'N' | ('A' << 8)},
        {base + 112 + 6, 7},
        {base + 128 + 4, 0x1234},
        {base + 128 + 6, 0xFFFE},
        {base + 180, 0x0BCD},
        {base + 182, 16},
        {base + 184, 1},
        {base + 186, 0x0102},
        {base + 186 + 54 + 14, 0xFFFF},
        {base + 778, 0x0A0B},
        {base + 780 + 32, 0x1111},
        {base + 850, 0x2222},
        {base + 886, 0x3333},
        {base + 890 + 30, 0x4444},
        {base + 960, 9},
        {base + 962, 0x0506},
        {base + 962 + 270, 0xFFFF},
        {19744 + 2 * 244 + 98, 0x0047},
        {19744 + 2 * 244 + 122, 0x0038},
        {19744 + 2 * 244 + 174, 0x0909},
        {19744 + 2 * 244 + 184, 0x0A0A},
        {19744 + 2 * 244 + 198 + 32, 0x0B0B},
        {19744 + 2 * 244 + 240, 0x0E0F},
        {19744 + 2 * 244 + 242, 0x0C0D},
    };
    // Negative values are compared as their 16-bit patterns, -2 as 0xFFFE. The 32-bit wraps takes
    // two entries, low word first: 0x0C0D0E0F is 0x0E0F at 240 and 0x0C0D at 242.
    for (const auto& w : words) EXPECT_EQ(word_at(f, w.offset), w.value) << w.offset;

    // Read back into cleared tables.
    std::memset(course_table, 0, sizeof course_table);
    // Without clearing both tables the checks after the load would find the values set above even
    // if the load did nothing.
    std::memset(car_table, 0, sizeof car_table);
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    EXPECT_STREQ(course_table[5].course_name, "NAME");
    EXPECT_EQ(course_table[5].best_ranking[0][0], 0x0506);
    EXPECT_EQ(course_table[5].overlays[0].gate_delta[7], -1);
    EXPECT_EQ(car_table[2].wraps[1], 0x0C0D0E0F);
    EXPECT_EQ(car_table[2].lap_clock[16], 0x0B0B);
}

TEST_F(RecordBook, LoadLengths) {
    define_courses();
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    std::vector<uint8_t> f = read_file("zolt.dat");
    // This is offset 21695, the last byte of the book and the top byte of car 7's wraps[1].
    // Finding 0x5A there after a load shows that the file was read to its end.
    f[19744 + 7 * 244 + 243] = 0x5A;
    const struct {
        size_t length;
        int16_t result;
    } cases[] = {{21696, 0}, {21695, ERR_READ_SHORT}, {19743, ERR_READ_SHORT}, {0, ERR_READ_SHORT}, {30000, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> g = f;
        // Cuts the book or extends it with 0x77. One byte too few is an error, while bytes beyond
        // 21696 are ignored.
        g.resize(c.length, 0x77);
        write_file("book.dat", g);
        EXPECT_EQ(record_book_load("book.dat"), c.result) << c.length;
        if (c.result == 0) {
            EXPECT_EQ(uint8_t(car_table[7].wraps[1] >> 24), 0x5A);
        }
    }
    EXPECT_EQ(record_book_load("absent.dat"), ERR_FILE_MISSING);
    // A save stopped between putting the old book away and renaming the new.
    std::filesystem::rename("zolt.dat", "zolt.$$$");
    // Set to 0 in memory so that the 3 checked below can only have come from the file under the
    // recovery name.
    course_table[9].race_laps = 0;
    EXPECT_EQ(record_book_load("zolt.dat"), 0);
    EXPECT_EQ(course_table[9].race_laps, 3);
    EXPECT_EQ(record_book_save("zolt.dat"), 0);
    EXPECT_FALSE(std::filesystem::exists("zolt.$$$"));
    EXPECT_EQ(read_file("zolt.dat").size(), 21696u);
}

// Texts are read as C strings: one filling its whole field is cut by its
// last byte, so that no reader runs on past the field (or the table).
TEST_F(RecordBook, TextsFillingTheirFieldsAreTerminated) {
    define_courses();
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    std::vector<uint8_t> f = read_file("zolt.dat");
    // The last course and the last car are used because a text running on from there would leave
    // its table soonest.
    const size_t last_course = 15 * 1234, last_car = 19744 + 7 * 244;
    const struct {
        size_t offset, size;
    } fields[] = {
        {last_course + 0, 16}, {last_course + 16, 64}, {last_course + 80, 32}, {last_car + 0, 32}, {last_car + 32, 32},
    };
    for (const auto& field : fields) std::memset(&f[field.offset], 'A', field.size);
    // A name with its NUL keeps the bytes after it.
    std::memcpy(&f[3 * 1234], "SHORT\0XYZ", 9);
    write_file("zolt.dat", f);
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    // A field of 16 bytes gives 15 letters, its last byte having become the NUL; the other fields
    // lose one letter in the same way.
    EXPECT_EQ(std::string(course_table[15].course_name), std::string(15, 'A'));
    EXPECT_EQ(std::string(course_table[15].course_info), std::string(63, 'A'));
    EXPECT_EQ(std::string(course_table[15].course_title), std::string(31, 'A'));
    EXPECT_EQ(std::string(car_table[7].car_name), std::string(31, 'A'));
    EXPECT_EQ(std::string(car_table[7].car_team), std::string(31, 'A'));
    // Compares nine bytes, past the NUL, which a string comparison would not reach.
    EXPECT_EQ(std::memcmp(course_table[3].course_name, "SHORT\0XYZ", 9), 0);
    EXPECT_EQ(car_table[7].unused[0], 0);
    // Saved and loaded again, the tables stay as they are.
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    // This image already has the cut texts. Loading and saving it once more must give the same
    // bytes, so the cutting happens once and does not eat further into a text.
    const std::vector<uint8_t> once = read_file("zolt.dat");
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    EXPECT_EQ(read_file("zolt.dat"), once);
}

TEST_F(RecordBook, BufferedSaveMatchesUnbuffered) {
    define_courses();
    // The last word of the last course record, just ahead of the car table, so a course part cut
    // short or shifted in the buffered file would show here.
    course_table[15].best_ranking[16][7] = 0x1357;
    ASSERT_EQ(record_book_save("plain.dat"), 0);
    ASSERT_NE(file_buffer_take(), 0);
    ASSERT_EQ(record_book_save("buffered.dat"), 0);
    EXPECT_EQ(read_file("plain.dat"), read_file("buffered.dat"));
    ASSERT_EQ(record_book_load("buffered.dat"), 0);
    EXPECT_EQ(course_table[15].best_ranking[16][7], 0x1357);
    // The size is a global, and 0 turns buffering off again for whatever is saved next.
    file_buffer_size = 0;
}

// A save that fails leaves the previous book as it was, and reports the failure.
TEST_F(RecordBook, FailedSaveKeepsThePreviousBook) {
    define_courses();
    course_table[0].record_lap = 1111;
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    const std::vector<uint8_t> before = read_file("zolt.dat");
    course_table[0].record_lap = 2222;

    // No room for the whole book: writes past 4 KiB fail as on a full disk.
    ASSERT_NE(file_buffer_take(), 0);
    // With a buffer, data reaches the disk in other portions than without, so the failure can come
    // up at a different call. Both ways must give the same result code.
    for (uint16_t buffered : {uint16_t(0), FILE_BUFFER_BYTES}) {
        file_buffer_size = buffered;
        // Made inside the loop, so the limit is lifted at the end of each pass. A book of 21696
        // bytes cannot fit under 4096, so the save must fail part of the way through.
        const FileSizeLimit limit(4096);
        EXPECT_EQ(record_book_save("zolt.dat"), ERR_WRITE_FAILED) << buffered;
        // The failed save must also close its file; -1 means that none is open.
        EXPECT_EQ(file_handle, -1);
    }
    file_buffer_size = 0;
    EXPECT_EQ(read_file("zolt.dat"), before);
    EXPECT_FALSE(std::filesystem::exists("zolt.$$$"));

    // The new file cannot be made.
    std::filesystem::create_directory("zolt.tmp");
    // A folder holds the temporary name, so the save fails when creating its file, before the old
    // book is touched. The folder is removed afterwards, or the next save would fail in the same
    // way.
    EXPECT_EQ(record_book_save("zolt.dat"), ERR_CREATE_FAILED);
    EXPECT_EQ(read_file("zolt.dat"), before);
    std::filesystem::remove("zolt.tmp");

    // And once the disk is sound again the new book goes in place.
    EXPECT_EQ(record_book_save("zolt.dat"), 0);
    // Offset 778 in the file is record_lap of course 0, whose record starts at byte 0.
    EXPECT_EQ(word_at(read_file("zolt.dat"), 778), 2222);
    EXPECT_FALSE(std::filesystem::exists("zolt.$$$"));
    // A first save, with no book there before.
    EXPECT_EQ(record_book_save("fresh.dat"), 0);
    EXPECT_EQ(read_file("fresh.dat").size(), 21696u);
}

// Whatever state a save was cut short in, the next load finds a complete
// book, the newest complete one, and leaves it under the book's own name.
TEST_F(RecordBook, LoadFinishesAnInterruptedSave) {
    define_courses();
    // Makes a real book by saving it and hands back its bytes. The two calls below run in the
    // order written, though each case removes the files before it begins.
    const auto book_with_lap = [](uint16_t lap) {
        course_table[0].record_lap = lap;
        EXPECT_EQ(record_book_save("zolt.dat"), 0);
        return read_file("zolt.dat");
    };
    const std::vector<uint8_t> old_book = book_with_lap(1111), new_book = book_with_lap(3333);
    const std::vector<uint8_t> partial(100, 0x44);
    // A null pointer means that the file is absent. A complete recovery copy wins over zolt.dat,
    // giving 3333, and a partial one is passed over for the old book. A file under zolt.tmp is not
    // loaded even when complete, so the first case gives 1111.
    const struct {
        const char* state;
        const std::vector<uint8_t>* dat;
        const std::vector<uint8_t>* recovery;  // zolt.$$$
        const std::vector<uint8_t>* temp;      // zolt.tmp
        uint16_t lap;                          // 0: nothing to load
    } cases[] = {
        {"new book written, not yet renamed", &old_book, nullptr, &new_book, 1111},
        {"writing the new book", &old_book, nullptr, &partial, 1111},
        {"recovery copy made, old book still there", &old_book, &new_book, nullptr, 3333},
        {"old book deleted, recovery copy not renamed", nullptr, &new_book, nullptr, 3333},
        {"a partial file under the recovery name", &old_book, &partial, nullptr, 1111},
        {"only a partial temporary file", nullptr, nullptr, &partial, 0},
    };
    for (const auto& c : cases) {
        for (const char* f : {"zolt.dat", "zolt.$$$", "zolt.tmp"}) std::filesystem::remove(f);
        if (c.dat) write_file("zolt.dat", *c.dat);
        if (c.recovery) write_file("zolt.$$$", *c.recovery);
        if (c.temp) write_file("zolt.tmp", *c.temp);
        // Cleared so that a lap left by the case before cannot pass for one that was loaded.
        course_table[0].record_lap = 0;
        EXPECT_EQ(record_book_load("zolt.dat"), c.lap ? 0 : ERR_FILE_MISSING) << c.state;
        if (!c.lap) continue;
        EXPECT_EQ(course_table[0].record_lap, c.lap) << c.state;
        // The tables alone are not enough: the file under the book's own name must hold the same
        // lap, or the next start would depend on the recovery copy again.
        EXPECT_EQ(word_at(read_file("zolt.dat"), 778), c.lap) << c.state;
        EXPECT_FALSE(std::filesystem::exists("zolt.$$$")) << c.state;
        EXPECT_FALSE(std::filesystem::exists("zolt.tmp")) << c.state;
    }
}

// After a save cut short between deleting the old book and renaming the new,
// the recovery copy is the only book: a failed save must not destroy it.
TEST_F(RecordBook, AFailedSaveAfterAnInterruptedOneKeepsTheRecoveryCopy) {
    define_courses();
    course_table[0].record_lap = 1111;
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    std::filesystem::rename("zolt.dat", "zolt.$$$");
    // This load moves the recovery copy back to zolt.dat. The save that follows therefore has a
    // book to lose, and lap 2222 must not replace 1111 when it fails.
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    course_table[0].record_lap = 2222;
    {
        // The braces end the limit before the next load, which may need to write or rename files.
        const FileSizeLimit limit(4096);
        EXPECT_EQ(record_book_save("zolt.dat"), ERR_WRITE_FAILED);
    }
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    EXPECT_EQ(course_table[0].record_lap, 1111);
}

// A car that would be drawn from outside the pattern bank, numbered past two
// digits, or driven at a speed the view cannot follow makes the book as
// unusable as a short one: the load refuses it.
TEST_F(RecordBook, ACarThatCannotRaceMakesTheBookDamaged) {
    define_courses();
    std::memset(car_table, 0, sizeof car_table);
    for (int16_t k = 0; k < CAR_COUNT; ++k) {
        // Gives 256, 288 or 320, below the highest accepted value of 480, so that the unaltered
        // book loads and each case below has one fault at most.
        car_table[k].pattern_base = int16_t(256 + 32 * (k % 3));
        car_table[k].car_number = int16_t(k + 1);
        car_table[k].top_speed = 60;
        for (int16_t& a : car_table[k].accel_table) a = 3;
    }
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    const std::vector<uint8_t> sound = read_file("zolt.dat");
    // Offset 96 is pattern_base, 98 car_number, 122 the first of the accel_table words and 176
    // top_speed. The cases stand on both sides of each limit: 480 and 481, 99 and 100, 63 and 64.
    // 0xFFFF is read as -1 and refused in each of these fields.
    const struct {
        int car;
        size_t field;  // offset in the car record
        uint16_t value;
        int16_t result;
    } cases[] = {
        {0, 96, 0x01FF, ERR_BAD_FORMAT},
        {0, 96, 0x7FFF, ERR_BAD_FORMAT},
        {7, 96, 481, ERR_BAD_FORMAT},
        {7, 96, 0xFFFF, ERR_BAD_FORMAT},
        {7, 96, 480, 0},
        {7, 96, 0, 0},
        {3, 98, 100, ERR_BAD_FORMAT},
        {3, 98, 0xFFFF, ERR_BAD_FORMAT},
        {3, 98, 99, 0},
        {5, 176, 64, ERR_BAD_FORMAT},
        {5, 176, 0xFFFF, ERR_BAD_FORMAT},
        {5, 176, 63, 0},
        {6, 122, 0xFFFF, ERR_BAD_FORMAT},
        {6, 122 + 30, 64, ERR_BAD_FORMAT},
        {6, 122 + 30, 63, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> f = sound;
        // Uses the size of the record in memory as its size in the file, so the two must stay
        // equal at 244. For car 5 and field 176 the place is 19744 + 1220 + 176 = 21140.
        const size_t at = COURSE_TABLE_BYTES + size_t(c.car) * sizeof(CarRecord) + c.field;
        f[at] = uint8_t(c.value);
        f[at + 1] = uint8_t(c.value >> 8);
        write_file("zolt.dat", f);
        EXPECT_EQ(record_book_load("zolt.dat"), c.result) << "car " << c.car << " field " << c.field << " " << c.value;
    }
}

TEST_F(RecordBook, UnsoundCourseDefinitionsLoadWithoutTheirMap) {
    // One way to spoil a course. The lambdas capture nothing, which lets them convert to a plain
    // function pointer.
    struct Fault {
        const char* what;
        void (*apply)(CourseRecord&);
    };
    const Fault faults[] = {
        {"start slot 9 for car 0", [](CourseRecord& c) { c.start_slot[0] = 9; }},
        {"no slot for car 3", [](CourseRecord& c) { c.start_slot[3] = 0; }},
        {"slot 9 for car 7", [](CourseRecord& c) { c.start_slot[7] = 9; }},
        {"0 laps", [](CourseRecord& c) { c.race_laps = 0; }},
        {"17 laps", [](CourseRecord& c) { c.race_laps = 17; }},
        {"9 overlays", [](CourseRecord& c) { c.overlay_count = 9; }},
        {"9 gates",
         [](CourseRecord& c) {
             c.overlay_count = 1;
             c.overlays[0].gate_count = 9;
         }},
        {"rows reversed",
         [](CourseRecord& c) {
             c.overlay_count = 1;
             c.overlays[0].first_row = 5;
             c.overlays[0].last_row = 4;
         }},
        {"row past 511",
         [](CourseRecord& c) {
             c.overlay_count = 1;
             c.overlays[0].last_row = 512;
         }},
        {"negative row",
         [](CourseRecord& c) {
             c.overlay_count = 1;
             c.overlays[0].first_row = -1;
         }},
    };
    // Both courses get a map file of 40 rows of 256 bytes. Course 6 stays sound and shows that a
    // fault in course 4 does not spread.
    std::vector<uint8_t> map(256 * 40, 2);
    for (int k : {4, 6}) write_file("zoltmap.00" + std::to_string(k), map);
    for (const Fault& fault : faults) {
        // Starts again from sound definitions, so the fault of the pass before is gone and each
        // one is tried alone.
        define_courses();
        car_table[0].car_number = 1;
        fault.apply(course_table[4]);
        ASSERT_EQ(record_book_save("zolt.dat"), 0);
        ASSERT_EQ(record_book_load("zolt.dat"), 0) << fault.what;
        // Bit 4 is clear and the other fifteen are set, 0xFFEF. The load itself still returns 0,
        // because one bad course does not make the book unusable.
        EXPECT_EQ(course_definitions_valid, uint16_t(~(1u << 4))) << fault.what;
        EXPECT_EQ(course_maps_present(), 1u << 6) << fault.what;
        // The map file is on the disk, yet the load answers as if it were missing, since the
        // definition that goes with it was refused.
        EXPECT_EQ(load_course_map(4), ERR_FILE_MISSING) << fault.what;
        EXPECT_EQ(load_course_map(6), 0) << fault.what;
        EXPECT_EQ(car_table[0].car_number, 1);
    }
    // Cars 4..7 may stand off the grid.
    define_courses();
    course_table[4].start_slot[5] = 0;
    ASSERT_EQ(record_book_save("zolt.dat"), 0);
    ASSERT_EQ(record_book_load("zolt.dat"), 0);
    EXPECT_EQ(course_definitions_valid, 0xFFFF);
}

// "/ddd…d" + tail, n letters deep.
std::string deep(size_t n, const char* tail) {
    // The length is n + 1 plus that of the tail: deep(110, "/zolt.dat") has 120 characters.
    std::string s(1, '/');
    s.append(n, 'd');
    s.append(tail);
    return s;
}

class BesideProgram : public ::testing::Test {
protected:
    static pc98::DosMachineConfig with_path(const std::string& path) {
        pc98::DosMachineConfig c;
        c.program_path = path;
        return c;
    }
};

TEST_F(BesideProgram, NameTakesTheProgramsDirectory) {
    // A path without a directory gives the bare name. For long paths the length of the result
    // decides and not that of the program's own path: 120 characters still fit, while deep(115,
    // "/abc") is itself 120 long but would give 128 with zoltvtr.003, and the result is empty.
    const struct {
        std::string program;
        const char* name;
        std::string result;
    } cases[] = {
        {"A:\\GAMES\\RUN.EXE", "zolt.dat", "A:\\GAMES\\zolt.dat"},
        {"/opt/zoltrax/zoltrax", "zoltvtr.003", "/opt/zoltrax/zoltvtr.003"},
        {"RUN.EXE", "zolt.dat", "zolt.dat"},
        {"C:\\\x95\\\\Z.EXE", "zolt.dat", "C:\\\x95\\\\zolt.dat"},  // 955Ch is one character
        {deep(110, "/zoltrax"), "zolt.dat", deep(110, "/zolt.dat")},
        {deep(115, "/abc"), "zoltvtr.003", ""},  // does not fit: opens nothing
        {deep(120, "/zoltrax"), "zolt.dat", ""},
        {deep(200, "/zoltrax"), "zolt.dat", ""},
    };
    for (const auto& c : cases) {
        pc98::DosMachine machine(with_path(c.program));
        // The file globals outlive the machine of the case before, so they are reset once the new
        // machine exists and before the name is asked for.
        files_reset();  // a new machine
        EXPECT_EQ(std::string(beside_program(c.name)), c.result) << c.program;
    }
}

}  // namespace
