#pragma once
// The record book "zolt.dat": the 16 courses and 8 cars with their records,
// a byte image of course_table followed by car_table (21696 bytes, all
// numbers 16-bit little-endian unless stated).
#include <cstddef>
#include <cstdint>

// The book's file name, beside the program.
constexpr char RECORD_BOOK_NAME[] = "zolt.dat";
// The names of a save's temporary file and recovery copy beside the book
// (records/safe_replace.h).
constexpr char RECORD_BOOK_TEMP_EXTENSION[] = ".tmp";
constexpr char RECORD_BOOK_RECOVERY_EXTENSION[] = ".$$$";
// Where a recovery copy that is no book is kept out of the way.
constexpr char RECORD_BOOK_ASIDE_EXTENSION[] = ".bad";

constexpr uint16_t NO_TIME = 0xFFFF;
constexpr int16_t COURSE_COUNT = 16;
constexpr int16_t CAR_COUNT = 8;
constexpr int16_t OVERLAYS_MAX = 8;
constexpr int16_t GATES_MAX = 8;
constexpr int16_t LAPS_MAX = 16;
constexpr int16_t BEST_RANK_NONE = 9;

#pragma pack(push, 1)

// A far address as it lies in memory: offset word, then segment word.
struct FarAddress {
    uint16_t off;
    uint16_t seg;
};

struct GridPos {
    int16_t x;
    int16_t y;
};

struct OverlayRecord {
    int16_t first_row;
    int16_t last_row;
    int16_t gate_count;
    int16_t gate_x_min[8];
    int16_t gate_x_max[8];
    int16_t gate_y[8];
    int16_t gate_delta[8];
    FarAddress overlay_data;  // set by load_course_map; meaningless on disk
};

struct CourseRecord {
    char course_name[16];
    char course_info[64];
    char course_title[32];
    int16_t start_slot[8];
    GridPos grid_pos[8];
    uint16_t grid_dir[8];
    int16_t line_x_min;
    int16_t line_x_max;
    int16_t line_y;
    uint16_t race_laps;
    int16_t overlay_count;
    OverlayRecord overlays[8];
    uint16_t record_lap;
    uint16_t record_by_lap[17];
    int16_t record_lap_car;
    int16_t record_by_lap_car[17];
    uint16_t best_lap;
    uint16_t best_by_lap[17];
    uint16_t record_total;
    uint16_t record_total_reserved;
    uint16_t record_splits[16];
    int16_t record_total_car;
    uint16_t best_total;
    uint16_t best_total_reserved;
    uint16_t best_splits[16];
    int16_t best_rank;
    int16_t best_ranking[17][8];
};

struct CarRecord {
    char car_name[32];
    char car_team[32];
    uint8_t unused[32];
    int16_t pattern_base;
    int16_t car_number;
    int16_t x[2];
    int16_t y[2];
    uint16_t x_frac;
    uint16_t y_frac;
    int16_t level[2];
    uint16_t heading;
    uint16_t steer;
    int16_t speed;
    int16_t accel_table[16];
    uint16_t accel_index;
    int16_t steer_history[8];
    uint16_t steer_history_pos;
    int16_t speed_cap;
    int16_t top_speed;
    int16_t skid;
    int16_t spin;
    int16_t rebound;
    uint16_t start_delay;
    int16_t flying_start;
    int16_t active;
    uint16_t penalty_end;
    int16_t target;
    uint16_t lap;
    int16_t rank;
    uint16_t lap_clock[17];
    int16_t drawn[2];
    int32_t wraps[2];
};

#pragma pack(pop)

static_assert(sizeof(OverlayRecord) == 74);
static_assert(sizeof(CourseRecord) == 1234);
static_assert(sizeof(CarRecord) == 244);
static_assert(offsetof(CourseRecord, overlays) == 186);
static_assert(offsetof(CourseRecord, record_lap) == 778);
static_assert(offsetof(CourseRecord, best_rank) == 960);
static_assert(offsetof(CarRecord, accel_table) == 122);
static_assert(offsetof(CarRecord, lap_clock) == 198);
static_assert(offsetof(CarRecord, wraps) == 236);

constexpr uint16_t COURSE_TABLE_BYTES = COURSE_COUNT * sizeof(CourseRecord);  // 19744
constexpr uint16_t CAR_TABLE_BYTES = CAR_COUNT * sizeof(CarRecord);           // 1952
constexpr uint16_t RECORD_BOOK_BYTES = COURSE_TABLE_BYTES + CAR_TABLE_BYTES;  // 21696

extern CourseRecord course_table[COURSE_COUNT];
extern CarRecord car_table[CAR_COUNT];

// Full path of `name` in the program's directory, in a static 128-byte
// buffer that the next call overwrites. A path that does not fit gives a
// name that cannot be opened.
const char* beside_program(const char* name);
// 0, ERR_FILE_MISSING, ERR_READ_SHORT, or ERR_BAD_FORMAT for a car that
// cannot race (its pictures outside the pattern bank, a number of more than
// two digits, a negative speed or one of 64 or more). A text that fills its field with
// no NUL has its last byte made the NUL. A course whose definition would
// lead outside the tables (start slot, laps, overlay or gate counts, overlay
// rows) loads without its map: course_maps_present leaves it out.
int16_t record_book_load(const char* path);
// 0, ERR_CREATE_FAILED or ERR_WRITE_FAILED. The new book is written to a
// temporary file and put in place only when complete, so a failed save
// leaves the previous file as it was.
int16_t record_book_save(const char* path);
// "mm'ss\"hh", or "??'??\"??" for NO_TIME, in a static 9-byte buffer.
const char* format_time(uint16_t t);
// Bit k set when course k's definition passed the load checks; every bit
// until a book is loaded.
constexpr uint16_t ALL_COURSES = 0xFFFF;
extern uint16_t course_definitions_valid;
