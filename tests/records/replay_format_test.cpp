/*
 * Exercises replay files from end to end: input frames go into the buffer, are saved as
 * zoltvtr.NNN, and come back as raw bytes or through a load and frame-by-frame playback. The
 * fixture gives each test its own scratch directory, machine and heap, so course numbers can be
 * reused between tests. A file is a 32-byte header followed by the low byte of each frame's input.
 * Later tests cover saves that fail or are cut short, which must leave the course with a complete
 * replay or none at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/result_codes.h"
#include "input/input.h"
#include "machine/bus.h"
#include "records/replay.h"
#include "support/prepared_machine.h"

namespace {

// The scratch directory as the program's own; a heap with the replay buffer.
class Replay : public ::testing::Test {
protected:
    Replay() : machine(config(scratch.path().string() + "/zoltrax")) {
        game_reset();
        mem_heap_from_dos();
    }

    static pc98::DosMachineConfig config(const std::string& program) {
        pc98::DosMachineConfig c;
        c.program_path = program;
        return c;
    }

    // Starts a new recording and stores one frame per element, leaving input_bits at the last one.
    // The assertion is fatal only inside this function, so on a failed rewind the calling test
    // still runs on.
    void record(const std::vector<uint8_t>& frames) {
        ASSERT_FALSE(replay_rewind().is_null());
        for (uint8_t f : frames) {
            input_bits = InputBits(0x0100 | f);  // bit 8 is not stored
            replay_put_frame();
        }
    }

    // `opponents_word`: the first reserved word, the race's program-driven cars + 1 (0: unknown).
    static std::vector<uint8_t> header(uint16_t course, const char* version = "083", uint16_t opponents_word = 0) {
        // Layout: 11 magic bytes, three version characters at 11 to 13, the course at 14 and 15,
        // the opponents word at 16 and 17, both low byte first, then zeros up to 32 bytes. Course
        // 5 with 3 opponents gives 05 00 04 00.
        std::vector<uint8_t> h = {'Z', 'O', 'L', 'T', 'R', 'A', 'X', 'V', 'T', 'R', 0x1A};
        for (int i = 0; i < 3; ++i) h.push_back(uint8_t(version[i]));
        h.push_back(uint8_t(course));
        h.push_back(uint8_t(course >> 8));
        h.push_back(uint8_t(opponents_word));
        h.push_back(uint8_t(opponents_word >> 8));
        h.resize(32, 0);
        return h;
    }

    // Makes DOS refuse every write to a file handle (disk full).
    void fail_writes() {
        // The old vector has to be kept before the hook goes in, since the hook passes other calls
        // on to it. Function 0x40 is the DOS write; handles 0 to 4 are the standard devices and
        // still work.
        dos_entry = machine.vector(0x21);
        machine.set_vector(0x21, register_code([this](Regs& r) {
                               if (r.ah() == 0x40 && r.bx >= 5) {
                                   r.ax = 5;
                                   r.carry = true;
                                   return;
                               }
                               far_call(dos_entry, r);
                           }));
    }

    // Declared before machine because the constructor builds the program path from it. Members are
    // destroyed in reverse order, so the directory outlives the machine.
    ScratchDirectory scratch;
    pc98::DosMachine machine;
    FarPtr dos_entry;
};

TEST_F(Replay, SavedFileIsTheHeaderAndOneByteAFrame) {
    record({0x11, 0x95, 0x40, 0x00});
    ASSERT_EQ(replay_save(5, 3), 0);
    // Three opponents are stored as 4, because 0 is reserved for unknown.
    std::vector<uint8_t> expected = header(5, "083", 4);
    expected.insert(expected.end(), {0x11, 0x95, 0x40, 0x00});
    EXPECT_EQ(read_file("zoltvtr.005"), expected);
    EXPECT_FALSE(std::filesystem::exists("zoltvtr.tmp"));

    replay_rewind();
    // Overwrites the recorded bytes, so that the frames played below can only have come from the
    // file.
    far_fill(replay_buffer, 0, 0xEE, 8);
    ASSERT_EQ(replay_load(5), 0);
    EXPECT_EQ(replay_cursor, 0u);
    std::vector<uint16_t> played;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(replay_get_frame(), 0);
        played.push_back(input_bits);
    }
    // The frames were recorded with bit 8 set, 0x0111 for the first, and come back without it as
    // 0x11.
    EXPECT_EQ(played, (std::vector<uint16_t>{0x11, 0x95, 0x40, 0x00}));
    // Past the recording the frame keeps its own input, whatever the buffer holds.
    input_bits = IN_ACCEL;
    EXPECT_EQ(replay_get_frame(), ERR_REPLAY_END);
    EXPECT_EQ(input_bits, IN_ACCEL);
}

TEST_F(Replay, LoadChecksTheHeader) {
    struct Case {
        std::vector<uint8_t> file;
        int16_t result;
    };
    std::vector<uint8_t> bad_magic = header(3);
    // Byte 10 is the closing 0x1A of the magic, so a comparison of the letters alone would let
    // this file through.
    bad_magic[10] = 0;
    std::vector<uint8_t> short_head = header(3);
    short_head.pop_back();
    const Case cases[] = {
        {header(3), 0},               // zero frames
        {header(4), ERR_BAD_FORMAT},  // another course's header
        {header(3, "082"), ERR_BAD_FORMAT},
        {bad_magic, ERR_BAD_FORMAT},
        {short_head, ERR_READ_SHORT},
    };
    for (const Case& c : cases) {
        write_file("zoltvtr.003", c.file);
        EXPECT_EQ(replay_load(3), c.result) << c.file.size();
        // The handle must be closed on each path, the failing ones included; -1 means that no file
        // is open.
        EXPECT_EQ(file_handle, -1);
    }
    EXPECT_EQ(replay_load(9), ERR_FILE_MISSING);
}

TEST_F(Replay, FullBufferRecordsExactly32768FramesAndPlaybackEndsThere) {
    // Ten frames more than the buffer holds: the cursor stops at 32768 and the surplus is dropped
    // without wrapping to the start. The saved file then has 32 + 32768 = 32800 bytes.
    record(std::vector<uint8_t>(REPLAY_BUFFER_BYTES + 10, 0x10));
    EXPECT_EQ(replay_cursor, REPLAY_BUFFER_BYTES);
    ASSERT_EQ(replay_save(0, 3), 0);
    EXPECT_EQ(read_file("zoltvtr.000").size(), REPLAY_HEADER_BYTES + size_t(REPLAY_BUFFER_BYTES));

    ASSERT_EQ(replay_load(0), 0);
    for (uint32_t i = 0; i < REPLAY_BUFFER_BYTES; ++i) replay_get_frame();
    input_bits = IN_LEFT;
    EXPECT_EQ(replay_get_frame(), ERR_REPLAY_END);
    EXPECT_EQ(input_bits, IN_LEFT);
}

TEST_F(Replay, OverlongFileLoadsItsFirst32768Frames) {
    std::vector<uint8_t> file = header(2);
    for (uint32_t i = 0; i < REPLAY_BUFFER_BYTES + 100u; ++i)
        file.push_back(uint8_t(i < REPLAY_BUFFER_BYTES ? i % 61 : 0xAA));
    write_file("zoltvtr.002", file);
    ASSERT_EQ(replay_load(2), 0);
    // Jumps straight to the last frame in the buffer. Its byte is 32767 % 61 = 10, which shows
    // that the load filled the buffer to its end.
    replay_cursor = REPLAY_BUFFER_BYTES - 1;
    replay_get_frame();
    EXPECT_EQ(input_bits, (REPLAY_BUFFER_BYTES - 1) % 61);
    // The block above the buffer is untouched.
    EXPECT_NE(peekb(uint16_t(replay_buffer + REPLAY_BUFFER_BYTES / 16), 0), 0xAA);
}

TEST_F(Replay, SavingReplacesTheOldFileWhole) {
    write_file("zoltvtr.007", std::vector<uint8_t>(500, 0x33));
    record({0x01});
    ASSERT_EQ(replay_save(7, 3), 0);
    // Header plus one frame. Writing over the old 500 bytes without cutting them off would leave
    // the size at 500.
    EXPECT_EQ(read_file("zoltvtr.007").size(), 33u);
}

TEST_F(Replay, FailedSaveKeepsThePreviousFile) {
    record({0x01, 0x02});
    ASSERT_EQ(replay_save(6, 3), 0);
    const std::vector<uint8_t> before = read_file("zoltvtr.006");

    record(std::vector<uint8_t>(3000, 0x10));
    // Installed only after the first save, which needs working writes to produce the file that
    // must survive.
    fail_writes();
    EXPECT_EQ(replay_save(6, 3), ERR_WRITE_FAILED);
    EXPECT_EQ(read_file("zoltvtr.006"), before);
    EXPECT_EQ(file_handle, -1);
    EXPECT_FALSE(std::filesystem::exists("zoltvtr.tmp"));
}

TEST_F(Replay, CreateFailureIsReported) {
    std::filesystem::create_directory("zoltvtr.tmp");  // the new file cannot be made
    record({0x01});
    EXPECT_EQ(replay_save(1, 3), ERR_CREATE_FAILED);
    EXPECT_FALSE(std::filesystem::exists("zoltvtr.001"));
}

TEST_F(Replay, TheRacesProgramDrivenCarsAreKeptAndOldFilesSayNothing) {
    record({0x01});
    ASSERT_EQ(replay_save(2, 1), 0);
    EXPECT_EQ(read_file("zoltvtr.002"), [] {
        std::vector<uint8_t> f = header(2, "083", 2);
        f.push_back(0x01);
        return f;
    }());
    EXPECT_EQ(replay_opponents(2, 3), 1);
    ASSERT_EQ(replay_save(2, 0), 0);
    EXPECT_EQ(replay_opponents(2, 3), 0);
    const struct {
        uint16_t word;
        int16_t opponents;
    } cases[] = {{0, 3}, {1, 0}, {4, 3}, {5, 3}, {0xFFFF, 3}};
    for (const auto& c : cases) {
        write_file("zoltvtr.003", header(3, "083", c.word));
        EXPECT_EQ(replay_opponents(3, 3), c.opponents) << c.word;
        // Asking again with a default of 2 separates a stored count from the default. Word 4 gives
        // 3 both times, whereas word 5 is out of range and gives 3, then 2.
        EXPECT_EQ(replay_opponents(3, 2), c.word >= 1 && c.word <= 4 ? c.opponents : 2) << c.word;
    }
    EXPECT_EQ(replay_opponents(9, 2), 2);  // no file
    write_file("zoltvtr.010", header(11, "083", 2));
    EXPECT_EQ(replay_opponents(10, 2), 2);  // not this course's file
}

// Whatever state a save was cut short in, the course keeps a complete
// replay: the old one or the new one, never only the temporary file.
TEST_F(Replay, AnInterruptedSaveIsFinished) {
    std::vector<uint8_t> old_file = header(4), new_file = header(4, "083", 2);
    old_file.push_back(0x11);
    new_file.insert(new_file.end(), {0x22, 0x23});
    const std::vector<uint8_t> partial(10, 0x5A);
    // A null pointer means that the file does not exist in that state, or for after, that the
    // course ends up without a replay.
    const struct {
        const char* state;
        const std::vector<uint8_t>* old_replay;
        const std::vector<uint8_t>* recovery;  // zoltvtr.$$$
        const std::vector<uint8_t>* temp;      // zoltvtr.tmp
        const std::vector<uint8_t>* after;
    } cases[] = {
        {"writing the new file", &old_file, nullptr, &partial, &old_file},
        {"recovery copy made, old file still there", &old_file, &new_file, nullptr, &new_file},
        {"old file deleted, recovery copy not renamed", nullptr, &new_file, nullptr, &new_file},
        {"first save on the course, cut short while writing", nullptr, nullptr, &partial, nullptr},
    };
    for (const auto& c : cases) {
        for (const char* f : {"zoltvtr.004", "zoltvtr.$$$", "zoltvtr.tmp"}) std::filesystem::remove(f);
        if (c.old_replay) write_file("zoltvtr.004", *c.old_replay);
        if (c.recovery) write_file("zoltvtr.$$$", *c.recovery);
        if (c.temp) write_file("zoltvtr.tmp", *c.temp);
        // This call does the repair as well as reporting the mask, so it has to come before the
        // checks on the files. Course 4 is bit 4, 0x10.
        EXPECT_EQ(replay_files_present(), c.after ? 1u << 4 : 0u) << c.state;
        if (c.after) {
            EXPECT_EQ(read_file("zoltvtr.004"), *c.after) << c.state;
        }
        EXPECT_FALSE(std::filesystem::exists("zoltvtr.$$$")) << c.state;
        EXPECT_FALSE(std::filesystem::exists("zoltvtr.tmp")) << c.state;
    }
    // The load and the save finish it too.
    write_file("zoltvtr.$$$", new_file);
    EXPECT_EQ(replay_load(4), 0);
    EXPECT_EQ(replay_length, 2u);
    write_file("zoltvtr.$$$", old_file);
    record({0x33});
    // The name zoltvtr.$$$ holds no course number. The copy still lands on course 4, as its header
    // says, although course 5 is the one being saved.
    ASSERT_EQ(replay_save(5, 3), 0);
    EXPECT_EQ(read_file("zoltvtr.004"), old_file);
    EXPECT_EQ(read_file("zoltvtr.005").size(), 33u);
}

TEST_F(Replay, FilesPresentMask) {
    EXPECT_EQ(replay_files_present(), 0u);
    write_file("zoltvtr.000", header(0));
    write_file("zoltvtr.015", header(15));
    write_file("zoltvtr.016", header(16));
    // Bit n stands for course n: courses 0 and 15 give 0x0001 + 0x8000. The file numbered 016 has
    // no bit and must not disturb the others.
    EXPECT_EQ(replay_files_present(), 0x8001u);
}

}  // namespace
