#pragma once
// DOS on either file store, for tests that run the same DOS calls over
// both: the DOS's host files in a scratch folder of the test's own (the
// current directory), or a memory store, which must leave that folder empty.
// The program is shown living in a folder that does not exist; its image is
// "program.img".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/memory_file_store.h"
#include "dos_helpers.h"
#include "support/scratch_dir.h"
#include "support/test_name.h"

namespace dos_test {

namespace fs = std::filesystem;

constexpr const char* kShownProgram = "/nowhere/games/zoltrax";
constexpr const char* kProgramImage = "program.img";

// What a test sees of a store's files, in a scratch folder of its own that
// is the current directory.
class TestFiles {
public:
    virtual ~TestFiles() = default;
    // The store to give the DOS; null for its own.
    virtual pc98::FileStore* store() = 0;
    // Makes `path` hold `bytes`.
    virtual void put(const fs::path& path, const std::string& bytes) = 0;
    virtual std::string held(const fs::path& path) const = 0;
    virtual bool contains(const fs::path& path) const = 0;
    // How the DOS names the file at `path` in a report.
    virtual std::string where(const std::string& path) const = 0;
    const fs::path& dir() const { return dir_.path(); }

protected:
    explicit TestFiles(const std::string& tag) : dir_(tag + "_" + test_support::current_test_name()) {}

private:
    test_support::ScratchCurrentDir dir_;
};

// The DOS's own store: host files.
class HostFiles : public TestFiles {
public:
    HostFiles() : TestFiles("dos_host") {}
    pc98::FileStore* store() override { return nullptr; }
    // With the folders it names.
    void put(const fs::path& path, const std::string& bytes) override {
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string held(const fs::path& path) const override {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool contains(const fs::path& path) const override { return fs::exists(path); }
    std::string where(const std::string& path) const override { return (dir() / path).string(); }
};

// A memory store, which must leave the scratch folder empty.
class MemoryFiles : public TestFiles {
public:
    MemoryFiles() : TestFiles("dos_memory") {}
    ~MemoryFiles() override { EXPECT_TRUE(fs::is_empty(dir())) << "a call reached the host's files"; }
    pc98::FileStore* store() override { return &store_; }
    void put(const fs::path& path, const std::string& bytes) override {
        store_.put(path.string(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::string held(const fs::path& path) const override {
        const std::vector<uint8_t> b = store_.contents(path.string());
        return std::string(b.begin(), b.end());
    }
    bool contains(const fs::path& path) const override { return store_.contains(path.string()); }
    std::string where(const std::string& path) const override { return path; }
    pc98::MemoryFileStore& memory() { return store_; }

private:
    pc98::MemoryFileStore store_;
};

// A DOS machine on the given files.
class DosFilesTest : public ::testing::Test {
protected:
    explicit DosFilesTest(std::unique_ptr<TestFiles> on) : owned_files_(std::move(on)) {}

    static pc98::DosMachineConfig config(TestFiles& on) {
        pc98::DosMachineConfig c;
        c.program_path = kShownProgram;
        c.program_image = kProgramImage;
        c.file_store = on.store();
        return c;
    }

private:
    std::unique_ptr<TestFiles> owned_files_;

protected:
    TestFiles& files = *owned_files_;
    pc98::DosMachine m{config(files)};
    FileCalls calls{m};
};

enum class Store { Host, Memory };

inline std::unique_ptr<TestFiles> make_files(Store store) {
    if (store == Store::Host) return std::make_unique<HostFiles>();
    return std::make_unique<MemoryFiles>();
}

// The same test over either store.
class DosFilesOnBoth : public DosFilesTest, public ::testing::WithParamInterface<Store> {
protected:
    DosFilesOnBoth() : DosFilesTest(make_files(GetParam())) {}
};

inline const char* store_name(Store store) { return store == Store::Host ? "HostFiles" : "MemoryFiles"; }
inline std::string store_param_name(const ::testing::TestParamInfo<Store>& info) { return store_name(info.param); }
inline void PrintTo(Store store, std::ostream* out) { *out << store_name(store); }

class HostDosFiles : public DosFilesTest {
protected:
    HostDosFiles() : DosFilesTest(std::make_unique<HostFiles>()) {}
};

class MemoryDosFiles : public DosFilesTest {
protected:
    MemoryDosFiles() : DosFilesTest(std::make_unique<MemoryFiles>()) {}
    pc98::MemoryFileStore& store() { return static_cast<MemoryFiles&>(files).memory(); }
};

}  // namespace dos_test
