/*
 * Checks the program's single current file, whose state lives in globals: the handle, the buffer
 * size and the base position. Files are planted and inspected on the host, while reads and writes
 * go through the buffered calls, with host pointers or far pointers as the other end. One file can
 * be open at a time, so a test closes it before opening the next. The direct seek and close calls
 * let tests see the DOS position behind the buffer, or break the handle on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/files_fixture.h"

namespace {

class CurrentFileTest : public FilesTest {
protected:
    // Runs before each test, so a test that wants no buffer sets the size to 0 itself.
    CurrentFileTest() { buffered_heap(); }
};

TEST_F(CurrentFileTest, ReadsInPiecesUpToTheEnd) {
    const auto bytes = counting_bytes(2500);
    write_host("data.bin", bytes);
    ASSERT_EQ(file_ropen("data.bin"), 1);
    std::vector<uint8_t> got(3000, 0xEE);
    EXPECT_EQ(file_read(7, got.data()), 7);
    EXPECT_EQ(file_read(1100, got.data() + 7), 1100);  // across a buffer refill
    // 7 + 1100 = 1107 bytes are taken, so 1893 are asked for and the remaining 1393 arrive.
    EXPECT_EQ(file_read(3000 - 1107, got.data() + 1107), 2500 - 1107);
    // Aimed at the start of the filled vector, so a read at the end that still stored bytes would
    // spoil the comparison below.
    EXPECT_EQ(file_read(10, got.data()), 0);
    got.resize(2500);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(file_size(), 2500);
    file_close();
    EXPECT_EQ(file_handle, -1);
}

// Reads into the program's own memory take what the buffer holds at once;
// reads into conventional memory go through read_through's turns, the
// reference: the same counts, bytes and positions for reads inside the
// buffer, up to its end, across it, of nothing, past the file's end and
// after a flush.
TEST_F(CurrentFileTest, HostReadsEqualReadsIntoConventionalMemory) {
    const auto bytes = counting_bytes(5000);
    write_host("data.bin", bytes);
    constexpr uint16_t kFlush = 0xFFFF;
    // 1 + 40 + 983 ends exactly at 1024, and 1 + 1023 at 2048. After the flush at 2088 the reads
    // reach 3152, so the request for 2000 gets the last 1848 bytes and the two after it get none.
    // The value 0xFFFF stands for a flush, not a length.
    const uint16_t reads[] = {1, 40, 983, 1, 1023, 0, 40, kFlush, 1024, 40, 2000, 3000, 10};
    const uint16_t seg = mem_alloc(4096);
    struct Step {
        uint16_t got;
        uint32_t base;
        int64_t position;
        std::vector<uint8_t> bytes;
    };
    auto steps = [&](bool host) {
        std::vector<Step> out;
        EXPECT_EQ(file_ropen("data.bin"), 1);
        for (uint16_t n : reads) {
            if (n == kFlush) {
                EXPECT_EQ(file_flush(), 1);
                continue;
            }
            std::vector<uint8_t> got(n, 0xEE);
            const uint16_t count = host ? file_read(n, got.data()) : file_read(n, FarPtr{seg, 0});
            if (!host) far_read(seg, 0, got.data(), count);
            got.resize(count);
            // Seeking by 0 from the current position only reports it; together with the base it
            // shows how far buffering has moved DOS ahead of the reader.
            out.push_back(Step{count, file_base, sys_seek(file_handle, 0, 1), got});
        }
        file_close();
        return out;
    };
    const std::vector<Step> far = steps(false);
    const std::vector<Step> host = steps(true);
    ASSERT_EQ(host.size(), far.size());
    size_t at = 0;
    for (size_t i = 0; i < host.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host[i].got, far[i].got);
        EXPECT_EQ(host[i].base, far[i].base);
        EXPECT_EQ(host[i].position, far[i].position);
        EXPECT_EQ(host[i].bytes, far[i].bytes);
        // Compares with the file as well, so that two paths wrong in the same way do not pass.
        EXPECT_TRUE(std::equal(host[i].bytes.begin(), host[i].bytes.end(), bytes.begin() + ptrdiff_t(at)));
        at += host[i].got;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST_F(CurrentFileTest, UnbufferedReadsGoStraightToTheDestination) {
    file_buffer_size = 0;
    const auto bytes = counting_bytes(700);
    write_host("data.bin", bytes);
    ASSERT_EQ(file_ropen("data.bin"), 1);
    const uint16_t seg = mem_alloc(1000);
    EXPECT_EQ(file_read(300, FarPtr{seg, 0}), 300);
    std::vector<uint8_t> tail(500);
    // 300 of 700 bytes are gone, so only 400 of the 500 arrive, and the base moves to the end with
    // them.
    EXPECT_EQ(file_read(500, tail.data()), 400);
    EXPECT_EQ(file_base, 700u);
    std::vector<uint8_t> head(300);
    far_read(seg, 0, head.data(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 400, bytes.begin() + 300));
}

TEST_F(CurrentFileTest, ASecondOpenFailsAndLeavesTheFirstAlone) {
    write_host("a.bin", {1, 2, 3});
    write_host("b.bin", {9, 9, 9});
    ASSERT_EQ(file_ropen("a.bin"), 1);
    const int16_t first = file_handle;
    EXPECT_EQ(file_ropen("b.bin"), 0);
    // A refused create must not leave an empty file behind, which the last check looks for.
    EXPECT_EQ(file_create("c.bin"), 0);
    EXPECT_EQ(file_handle, first);
    uint8_t got[3] = {};
    EXPECT_EQ(file_read(3, got), 3);
    EXPECT_EQ(got[0], 1);
    EXPECT_FALSE(std::filesystem::exists("c.bin"));
}

TEST_F(CurrentFileTest, MissingFilesAreReported) {
    EXPECT_EQ(file_ropen("none.bin"), 0);
    EXPECT_EQ(file_handle, -1);
    EXPECT_EQ(file_exist("none.bin"), 0);
    write_host("there.bin", {});
    EXPECT_EQ(file_exist("there.bin"), 1);
    // The existence test must not leave its file open, or the next open would be refused.
    EXPECT_EQ(file_handle, -1);
    EXPECT_EQ(file_size(), -1);
}

TEST_F(CurrentFileTest, AFullBufferWaitsForTheNextWriteOrTheClose) {
    const auto bytes = counting_bytes(1024 + 10);
    ASSERT_EQ(file_create("out.bin"), 1);
    EXPECT_NE(file_write(1024, bytes.data()), 0);
    EXPECT_EQ(std::filesystem::file_size("out.bin"), 0u) << "exactly one buffer must not reach the disk yet";
    EXPECT_NE(file_write(10, bytes.data() + 1024), 0);
    // The extra 10 bytes force the full buffer out and then wait themselves until the close.
    EXPECT_EQ(std::filesystem::file_size("out.bin"), 1024u);
    EXPECT_EQ(file_close(), 1);
    EXPECT_EQ(read_host("out.bin"), bytes);
}

TEST_F(CurrentFileTest, FailedWritesAreReportedAlsoWhenOnlyTheCloseWrites) {
    const auto bytes = counting_bytes(2000);
    for (const uint16_t buffer : {uint16_t(1024), uint16_t(0)}) {
        file_buffer_size = buffer;
        // A handle that DOS does not know: every write is refused.
        ASSERT_EQ(file_create("out.bin"), 1);
        // Closing behind the file layer's back leaves its handle set but unknown to DOS. 2000
        // bytes exceed the 1024-byte buffer, so even the buffered write has to reach DOS and fail.
        sys_close(file_handle);
        EXPECT_EQ(file_write(2000, bytes.data()), 0) << buffer;
        file_close();
        ASSERT_EQ(file_create("out.bin"), 1);
        sys_close(file_handle);
        // Buffered, the bytes are taken and wait for the close; unbuffered, the write fails at once.
        EXPECT_EQ(file_write(10, bytes.data()) != 0, buffer != 0) << buffer;
        EXPECT_EQ(file_close(), 0) << buffer << ": the bytes never reached the disk";
        // The handle is given up even after a failed close; otherwise the create in the next round
        // would be refused.
        EXPECT_EQ(file_handle, -1);
    }
}

TEST_F(CurrentFileTest, LargeWritesFromConventionalMemoryArriveWhole) {
    const auto bytes = counting_bytes(5000);
    const uint16_t seg = mem_alloc(5000);
    far_write(seg, 0, bytes.data(), bytes.size());
    ASSERT_EQ(file_create("out.bin"), 1);
    // Neither 3000 nor 2000 is a multiple of 1024, so the second write starts with a partly filled
    // buffer.
    EXPECT_NE(file_write(3000, FarPtr{seg, 0}), 0);
    EXPECT_NE(file_write(2000, FarPtr{seg, 3000}), 0);
    EXPECT_EQ(file_close(), 1);
    EXPECT_EQ(read_host("out.bin"), bytes);
}

TEST_F(CurrentFileTest, FlushAfterReadingPutsTheFileAtTheLogicalPosition) {
    write_host("data.bin", counting_bytes(3000));
    ASSERT_EQ(file_ropen("data.bin"), 1);
    uint8_t b[100];
    file_read(100, b);
    // The first read filled the buffer, which put DOS ahead of the 100 bytes consumed. The flush
    // drops the rest and seeks back to 100, and the next byte read is the one at offset 100.
    EXPECT_EQ(file_flush(), 1);
    EXPECT_EQ(file_base, 100u);
    EXPECT_EQ(sys_seek(file_handle, 0, 1), 100);
    file_read(1, b);
    EXPECT_EQ(b[0], 100);
}

TEST_F(CurrentFileTest, ReadFarTakes32KiBPiecesAndStopsAtAShortOne) {
    // 75000 bytes: one 65536 unit (two pieces) and 9464 more.
    const auto bytes = counting_bytes(75000);
    write_host("big.bin", bytes);
    const int32_t dst = temp_alloc(80000);
    // A negative result means no memory; otherwise it is a segment, so it must be checked before
    // the cast.
    ASSERT_GE(dst, 0);
    ASSERT_EQ(file_ropen("big.bin"), 1);
    EXPECT_EQ(file_read_far(FarPtr{uint16_t(dst), 0}, 75000), 75000u);
    std::vector<uint8_t> got(75000);
    far_read(uint16_t(dst), 0, got.data(), got.size());
    EXPECT_EQ(got, bytes);
    file_close();

    // Asking for 2 * 65536 of a 40000-byte file: the second piece comes short, the rest is not tried.
    write_host("short.bin", counting_bytes(40000));
    ASSERT_EQ(file_ropen("short.bin"), 1);
    // The pieces are 32768 and 7232 bytes, together 40000. The request is larger than the 80000
    // bytes allocated, which works only because the short file ends the reading first.
    EXPECT_EQ(file_read_far(FarPtr{uint16_t(dst), 0}, 0x20000 + 5), 40000u);
    EXPECT_EQ(file_read(10, got.data()), 0);
}

}  // namespace
