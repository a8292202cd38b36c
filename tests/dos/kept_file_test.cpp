// The program's file kept for reading: the same bytes as the store's file,
// one store read per block, and the DOS's opens of it served from one open
// until a call changes it.
#include "dos/kept_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/memory_file_store.h"
#include "dos_helpers.h"

namespace {

using pc98::KeptFile;
using pc98::StoreFile;

// Offsets below are written relative to the block size, so they keep straddling block boundaries
// if it changes.
constexpr uint32_t kBlock = KeptFile::kBlockBytes;

// A memory store that counts the opens and the reads of its files.
class CountingStore : public pc98::FileStore {
public:
    int opens = 0;
    int reads = 0;
    // Public so that tests can plant files or open a reference copy here without touching the
    // counters.
    pc98::MemoryFileStore files;

    // A failed open counts too. The null result passes through unwrapped, with the error filled in
    // by the inner store.
    std::unique_ptr<StoreFile> open(const std::string& path, int flags, pc98::StoreError& error) override {
        ++opens;
        std::unique_ptr<StoreFile> file = files.open(path, flags, error);
        return file ? std::make_unique<Counted>(std::move(file), reads) : nullptr;
    }
    pc98::StoreError remove(const std::string& path) override { return files.remove(path); }
    pc98::StoreError rename(const std::string& from, const std::string& to) override { return files.rename(from, to); }
    std::string where(const std::string& path) const override { return files.where(path); }

private:
    // Passes calls to the wrapped file and counts read_at, including reads that come back short or
    // empty.
    class Counted : public StoreFile {
    public:
        Counted(std::unique_ptr<StoreFile> file, int& reads) : file_(std::move(file)), reads_(reads) {}
        ssize_t read_at(uint8_t* dst, size_t n, uint32_t at) override {
            ++reads_;
            return file_->read_at(dst, n, at);
        }
        ssize_t write_at(const uint8_t* src, size_t n, uint32_t at) override { return file_->write_at(src, n, at); }
        int truncate(uint32_t size) override { return file_->truncate(size); }
        uint64_t size() const override { return file_->size(); }
        std::optional<pc98::DosStamp> stamp() const override { return file_->stamp(); }
        bool set_stamp(pc98::DosStamp stamp) override { return file_->set_stamp(stamp); }

    private:
        std::unique_ptr<StoreFile> file_;
        // Refers to the store's own counter, so the total outlives each file, and the store must
        // outlive the files it opened.
        int& reads_;
    };
};

// A fixed multiplicative generator with unsigned wraparound: the same bytes on each run, but
// irregular, so data taken from a wrong offset does not readily match.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    return bytes;
}

TEST(KeptFile, ReadsGiveTheStoresBytesWithOneStoreReadABlock) {
    CountingStore store;
    // Two full blocks and a partial one, three in all, which is the number of store reads expected
    // at the end.
    const std::vector<uint8_t> image = pattern(2 * kBlock + 1000);
    store.files.put("image", image.data(), image.size());
    pc98::StoreError error;
    const KeptFile kept(store.open("image", O_RDONLY, error));
    // Opened on the inner store, so the reference reads do not raise the count.
    const std::unique_ptr<StoreFile> plain = store.files.open("image", O_RDONLY, error);
    const std::unique_ptr<StoreFile> reader = kept.reader();
    const struct {
        uint32_t at;
        size_t n;
    } reads[] = {
        {0, 512},
        {64, 512},
        {kBlock - 100, 512},
        {2 * kBlock + 900, 512},
        {2 * kBlock + 1000, 512},
        {3 * kBlock, 512},
        {0xFFFFFF00u, 512},
        {100, 2 * kBlock + 2000},
    };
    // Reads at 0 and 64 share block 0; the one at kBlock - 100 takes 100 bytes there and 412 from
    // block 1; the one at 2 * kBlock + 900 gets the last 100 bytes. At or past the end nothing
    // comes, and 0xFFFFFF00 + 512 must not wrap round to the file's start. The final read spans
    // all three blocks without a new store read.
    for (const auto& r : reads) {
        // Both buffers start zeroed, so comparing them whole also covers the bytes beyond a short
        // count.
        std::vector<uint8_t> want(r.n), got(r.n);
        const ssize_t want_n = plain->read_at(want.data(), r.n, r.at);
        ASSERT_EQ(reader->read_at(got.data(), r.n, r.at), want_n) << r.at;
        EXPECT_EQ(got, want) << r.at;
    }
    EXPECT_EQ(store.reads, 3);
    EXPECT_EQ(reader->size(), image.size());
    EXPECT_EQ(reader->write_at(image.data(), 1, 0), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(reader->truncate(0), -1);
    EXPECT_EQ(errno, EINVAL);
}

// The program opens its own file for every member of its pack.
class KeptProgram : public ::testing::Test {
protected:
    static constexpr const char* kProgram = "/games/zoltrax";
    // Declared before the machine, which keeps a pointer to it and so must be destroyed first.
    CountingStore store;
    pc98::DosMachine m{[this] {
        pc98::DosMachineConfig c;
        c.program_path = kProgram;
        c.file_store = &store;
        return c;
    }()};
    dos_test::FileCalls calls{m};

    std::string read_program() {
        const uint16_t h = calls.open(kProgram);
        const std::string got = calls.read(h, 100);
        calls.close(h);
        return got;
    }
};

TEST_F(KeptProgram, ItsFileIsOpenedOnceHoweverOftenTheProgramOpensIt) {
    const std::vector<uint8_t> image = pattern(kBlock + 5000);
    store.files.put(kProgram, image.data(), image.size());
    // Each round reads 256 bytes on either side of the block boundary, hence two store reads in
    // total. The file is planted after the machine was built and failed opens count as well, so
    // the single open is one made by this loop.
    for (int i = 0; i < 40; ++i) {
        const uint16_t h = calls.open(kProgram);
        EXPECT_EQ(calls.seek(h, 0, int32_t(kBlock - 256)), kBlock - 256);
        const std::string got = calls.read(h, 512);
        EXPECT_EQ(got, std::string(image.begin() + kBlock - 256, image.begin() + kBlock + 256));
        EXPECT_EQ(calls.seek(h, 2, 0), image.size());
        calls.close(h);
    }
    EXPECT_EQ(store.opens, 1);
    EXPECT_EQ(store.reads, 2);
}

// Each call that may change the program's file makes the next open read it anew.
TEST_F(KeptProgram, ACallThatChangesItsFileIsReadAfterwards) {
    const struct {
        const char* name;
        // Plain function pointers, so the lambdas capture nothing. The handles they open stay
        // open, and the next read must show the new bytes even so.
        void (*change)(dos_test::FileCalls&);
    } changes[] = {
        {"written", [](dos_test::FileCalls& c) { c.write(c.open(kProgram, 2), "NEW"); }},
        {"deleted and made anew",
         [](dos_test::FileCalls& c) {
             c.remove(kProgram);
             c.write(c.create(kProgram), "NEW");
         }},
        {"renamed onto",
         [](dos_test::FileCalls& c) {
             c.write(c.create("/games/next"), "NEW");
             // The program's name is vacated first, because a DOS rename does not replace an
             // existing file.
             c.rename(kProgram, "/games/old");
             c.rename("/games/next", kProgram);
         }},
    };
    for (const auto& c : changes) {
        calls.remove("/games/old");
        const uint16_t h = calls.create(kProgram);
        calls.write(h, "OLD");
        calls.close(h);
        // This read lets the DOS keep the old bytes, so a change that failed to drop them would
        // show as OLD below. Both texts have three bytes, so the size gives nothing away.
        EXPECT_EQ(read_program(), "OLD") << c.name;
        c.change(calls);
        EXPECT_EQ(read_program(), "NEW") << c.name;
    }
}

}  // namespace
