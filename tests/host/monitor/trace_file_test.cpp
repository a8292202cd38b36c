#include "host/monitor/trace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_machine.h"
#include "host/common/host_stop.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TraceFileLines : public ::testing::Test {
protected:
    pc98::DosMachine machine{pc98::DosMachineConfig{}};
    pc98::GraphicsVram& vram = machine.vram();

    std::string page_field() const {
        const std::string line = TraceFile::file_line("frame 7 tick=9 clock=0", vram);
        return line.substr(line.find(" page="));
    }
};

TEST_F(TraceFileLines, FrameLineCarriesTheCrcOfTheFourPlanesOfTheDrawPage) {
    vram.plane(1, 0)[0] = 0x12;
    vram.plane(1, 3)[pc98::GraphicsVram::kPlaneBytes - 1] = 0x34;
    vram.plane(0, 2)[5] = 0x56;  // the other page: not hashed
    machine.out(0xA6, 1);
    std::string planes;
    for (int p = 0; p < 4; ++p)
        planes.append(reinterpret_cast<const char*>(vram.plane(1, p)), pc98::GraphicsVram::kPlaneBytes);
    char expected[16];
    std::snprintf(expected, sizeof expected, " page=%08lX",
                  crc32(0L, reinterpret_cast<const Bytef*>(planes.data()), uInt(planes.size())));
    EXPECT_EQ(TraceFile::file_line("frame 7 tick=9 clock=0", vram), std::string("frame 7 tick=9 clock=0") + expected);
}

TEST_F(TraceFileLines, PageFieldFollowsTheDrawPageAndEveryPlane) {
    const std::string blank = page_field();
    vram.plane(0, 3)[100] = 1;
    const std::string drawn = page_field();
    EXPECT_NE(drawn, blank);
    machine.out(0xA6, 1);  // page 1 is still blank
    EXPECT_EQ(page_field(), blank);
    machine.out(0xA4, 0);  // the display page does not matter
    machine.out(0xA6, 0);
    EXPECT_EQ(page_field(), drawn);
    vram.plane(0, 0)[100] = 1;
    EXPECT_NE(page_field(), drawn);
}

TEST_F(TraceFileLines, OtherLinesPassUnchanged) {
    for (const char* line : {"race course=0 opponents=3 live=0 view=0", "end result=0", "framed", ""})
        EXPECT_EQ(TraceFile::file_line(line, vram), line);
}

TEST_F(TraceFileLines, AttachedFileGetsEveryLineFromTheDebugPort) {
    const test_support::ScratchDir scratch("trace_file");
    const fs::path path = scratch / "trace.txt";
    {
        TraceFile trace;
        std::string error;
        ASSERT_TRUE(trace.attach(machine, path.string(), error));
        EXPECT_EQ(machine.in(0xE9), 0xE9);
        for (const char c : std::string("race x\nframe 0 tick=1\nend result=0\n")) machine.out(0xE9, uint8_t(c));
    }
    std::ifstream in(path);
    std::string race, frame, end;
    std::getline(in, race);
    std::getline(in, frame);
    std::getline(in, end);
    EXPECT_EQ(race, "race x");
    EXPECT_EQ(frame, "frame 0 tick=1" + page_field());
    EXPECT_EQ(end, "end result=0");
}

// A regular file gets the lines in blocks, all of them written by finish()
// or a race's end;
// a pipe gets each line as it is written, for a reader following the run.
TEST_F(TraceFileLines, AFileGetsItsLinesByTheFinishAPipeAtOnce) {
    const test_support::ScratchDir scratch("trace_blocks");
    const fs::path file = scratch / "trace.txt";
    const fs::path fifo = scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TraceFile to_file, to_pipe;
    std::string error;
    ASSERT_TRUE(to_file.attach(machine, file.string(), error));
    // 40 KB of lines, more than a small buffer of the C library's own holds.
    const std::string line = std::string(99, 'x') + "\n";
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += line;
    for (const char c : lines) machine.out(0xE9, uint8_t(c));
    EXPECT_EQ(text_of(file), "");
    EXPECT_TRUE(to_file.finish());
    EXPECT_EQ(text_of(file), lines);
    // A race's end is in the file as soon as it is written (a page watching
    // the trace of a playback reads it while the program goes on).
    const std::string race = "race course=0\nframe 0 tick=1\nend result=0\n";
    for (const char c : race) machine.out(0xE9, uint8_t(c));
    EXPECT_EQ(text_of(file), lines + TraceFile::file_line("race course=0", vram) + "\n" +
                                 TraceFile::file_line("frame 0 tick=1", vram) + "\nend result=0\n");
    ASSERT_TRUE(to_pipe.attach(machine, fifo.string(), error));
    for (const char c : std::string("end result=0\n")) machine.out(0xE9, uint8_t(c));
    char got[32] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), ssize_t(13));
    EXPECT_STREQ(got, "end result=0\n");
    EXPECT_TRUE(to_pipe.finish());
    ::close(reader);
}

// A file the last run left, longer or shorter, is written over: at a race's
// end, at the finish and when the trace is closed without one, it holds
// this run's lines and nothing of the old.
TEST_F(TraceFileLines, AFileTheLastRunLeftHoldsOnlyThisRunsLines) {
    const test_support::ScratchDir scratch("trace_over");
    const fs::path path = scratch / "trace.txt";
    const std::string race = "race course=0\nframe 0 tick=1\nend result=0\n";
    const std::string expected_race = TraceFile::file_line("race course=0", vram) + "\n" +
                                      TraceFile::file_line("frame 0 tick=1", vram) + "\nend result=0\n";
    const std::string more = std::string(99, 'y') + "\n";
    for (const size_t left_before : {size_t(0), size_t(10), size_t(200000)}) {
        if (left_before > 0) std::ofstream(path, std::ios::binary) << std::string(left_before, 'Z');
        for (const bool finished : {true, false}) {
            {
                TraceFile trace;
                std::string error;
                ASSERT_TRUE(trace.attach(machine, path.string(), error)) << error;
                for (const char c : race) machine.out(0xE9, uint8_t(c));
                EXPECT_EQ(text_of(path), expected_race) << "over " << left_before << " bytes";
                for (const char c : more) machine.out(0xE9, uint8_t(c));
                if (finished) {
                    EXPECT_TRUE(trace.finish());
                }
            }
            EXPECT_EQ(text_of(path), expected_race + more) << "over " << left_before << " bytes";
            std::ofstream(path, std::ios::binary) << std::string(left_before, 'Z');
        }
    }
}

// The run goes on (its saves are still to come): the failure is said once
// and the trace ends there.
TEST_F(TraceFileLines, ALineThatCannotBeWrittenIsSaidOnceAndEndsTheTrace) {
    TraceFile trace;
    std::string error;
    ASSERT_TRUE(trace.attach(machine, "/dev/full", error));
    testing::internal::CaptureStderr();
    for (const char c : std::string("race x\nframe 0 tick=1\n")) machine.out(0xE9, uint8_t(c));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(trace.failed());
    EXPECT_EQ(said, "zoltrax: --trace: cannot write /dev/full: No space left on device\n");
}

}  // namespace
