#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/ems_calls.h"
#include "support/files_fixture.h"

namespace {

// A stand-in manager on INT 67h that records what it is asked.
class EmsWrapperTest : public FilesTest {
protected:
    static constexpr uint16_t MANAGER_SEG = 0xD000;

    struct Call {
        Regs regs;
        std::vector<uint8_t> record;  // 18 bytes at DS:SI for 5700h
    };

    void install_manager(uint8_t status = 0) {
        // The manager is recognised by this name at offset 10 of the segment INT 67h points to, so
        // name and handler must share MANAGER_SEG.
        far_write(MANAGER_SEG, 10, "EMMXXXX0", 8);
        machine_.register_code_at(FarPtr{MANAGER_SEG, 0}, [this, status](Regs& r) {
            Call c{r, {}};
            if (r.ax == 0x5700) {
                c.record.resize(18);
                // Copied while the call is still running, because the record lies in the caller's
                // memory and may be reused afterwards.
                far_read(r.ds, r.si, c.record.data(), 18);
            }
            calls.push_back(c);
            r.set_ah(status);
            // Looks at the saved registers, since AH in r has just been overwritten with the
            // status.
            if (c.regs.ah() == 0x43) r.dx = 0x0042;
        });
        machine_.set_vector(0x67, FarPtr{MANAGER_SEG, 0});
    }

    std::vector<Call> calls;
};

TEST_F(EmsWrapperTest, NoManagerWithoutItsDeviceName) {
    EXPECT_EQ(ems_exists(), 0);
    install_manager();
    EXPECT_EQ(ems_exists(), 1);
    EXPECT_TRUE(calls.empty()) << "looking for the manager must not call it";
}

TEST_F(EmsWrapperTest, AllocTakesWholePages) {
    install_manager();
    struct Case {
        uint32_t bytes;
        uint16_t pages;
    };
    // A page is 16384 bytes and a started page counts whole, so 16385 bytes need 2.
    for (const Case c : {Case{1, 1}, Case{16384, 1}, Case{16385, 2}, Case{131072, 8}, Case{262144, 16}}) {
        calls.clear();
        EXPECT_EQ(ems_alloc(c.bytes), 0x0042);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].regs.ah(), 0x43);
        EXPECT_EQ(calls[0].regs.bx, c.pages) << c.bytes;
    }
    calls.clear();
    // 0xC0000000 bytes are 196608 pages, too many for the 16-bit BX, so the request must fail
    // before INT 67h is reached.
    EXPECT_EQ(ems_alloc(0x40000000u * 3), 0) << "more pages than the manager can count";
    EXPECT_TRUE(calls.empty());
}

TEST_F(EmsWrapperTest, WriteAndReadDescribeTheMoveAndResetTheBank) {
    install_manager();
    // Offset 40000 lies in logical page 2 at 7232.
    EXPECT_EQ(ems_write(0x0042, 40000, FarPtr{0xA800, 0x0010}, 32768), 0);
    EXPECT_EQ(ems_read(0x0042, 40000, FarPtr{0x3000, 0x0004}, 100), 0);
    ASSERT_EQ(calls.size(), 4u);
    // Four bytes of length, then source and destination as type, handle, offset and segment or
    // page. Type 0 is ordinary memory, 1 expanded. 7232 is 0x1C40, stored low byte first; the read
    // record has the two ends exchanged.
    const uint8_t write_record[18] = {0x00, 0x80, 0x00, 0x00, 0,    0,    0,    0x10, 0x00,
                                      0x00, 0xA8, 1,    0x42, 0x00, 0x40, 0x1C, 0x02, 0x00};
    const uint8_t read_record[18] = {100,  0,    0, 0, 1, 0x42, 0x00, 0x40, 0x1C,
                                     0x02, 0x00, 0, 0, 0, 0x04, 0x00, 0x00, 0x30};
    EXPECT_EQ(calls[0].regs.ax, 0x5700);
    EXPECT_EQ(std::memcmp(calls[0].record.data(), write_record, 18), 0);
    EXPECT_EQ(calls[1].regs.ax, 0x7001);
    EXPECT_EQ(calls[1].regs.bl(), 0);
    EXPECT_EQ(std::memcmp(calls[2].record.data(), read_record, 18), 0);
    EXPECT_EQ(calls[3].regs.ax, 0x7001);
}

TEST_F(EmsWrapperTest, StatusOfAFailedCallComesBack) {
    install_manager(0x8A);
    EXPECT_EQ(ems_alloc(100), 0);
    EXPECT_EQ(ems_free(7), 0x8A);
    EXPECT_EQ(ems_write(7, 0, FarPtr{0x3000, 0}, 16), 0x8A);
    EXPECT_EQ(calls.back().regs.ax, 0x7001) << "the bank is reset after a failed move as well";
}

}  // namespace

namespace {

pc98::DosMachineConfig with_ems() {
    pc98::DosMachineConfig c;
    c.ems_kb = 256;
    return c;
}

class EmsManagerTest : public FilesTest {
protected:
    EmsManagerTest() : FilesTest(with_ems()) {}
};

TEST_F(EmsManagerTest, SavedBytesComeBackFromAnyOffset) {
    ASSERT_EQ(ems_exists(), 1);
    ASSERT_NE(mem_heap_from_dos(), 0);
    const uint16_t handle = ems_alloc(65536);
    ASSERT_NE(handle, 0);
    const auto bytes = counting_bytes(30000);
    const uint16_t src = mem_alloc(30000);
    const uint16_t dst = mem_alloc(30000);
    far_write(src, 0, bytes.data(), bytes.size());
    // 20000 crosses from logical page 1 into page 2 and 3.
    EXPECT_EQ(ems_write(handle, 20000, FarPtr{src, 0}, 30000), 0);
    EXPECT_EQ(ems_read(handle, 20000, FarPtr{dst, 0}, 30000), 0);
    std::vector<uint8_t> got(30000);
    far_read(dst, 0, got.data(), got.size());
    EXPECT_EQ(got, bytes);
    // 60000 + 30000 = 90000, beyond the 65536 bytes that were allocated.
    EXPECT_NE(ems_read(handle, 60000, FarPtr{dst, 0}, 30000), 0) << "past the handle's four pages";
    EXPECT_EQ(ems_free(handle), 0);
    // The first call released the handle, so a second one must report an error.
    EXPECT_NE(ems_free(handle), 0);
    EXPECT_EQ(ems_alloc(512 * 1024), 0) << "more than the manager holds";
}

}  // namespace
