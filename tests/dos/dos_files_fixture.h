#pragma once
// DOS on either file store, for tests that run the same DOS calls over
// both: the DOS's host files in a scratch folder of the test's own (the
// current directory), or a memory store, which must leave that folder empty.
// The program is shown living in a folder that does not exist; its image is
// "program.img".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/memory_file_store.h"
#include "dos_helpers.h"
#include "scratch_dir.h"

namespace dos_test {

namespace fs = std::filesystem;

constexpr const char* kShownProgram = "/nowhere/games/zoltrax";
constexpr const char* kProgramImage = "program.img";

// The DOS's own store: host files.
class HostFiles {
public:
    static pc98::FileStore* store() { return nullptr; }
    // Makes `path` hold `bytes`, with the folders it names.
    void put(const fs::path& path, const std::string& bytes) const {
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string held(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool contains(const fs::path& path) const { return fs::exists(path); }
    // How the DOS names the file at `path` in a report.
    std::string where(const std::string& path) const { return (dir_.path() / path).string(); }
    const fs::path& dir() const { return dir_.path(); }

private:
    test_support::ScratchCurrentDir dir_{"dos_host_" + test_support::current_test_name()};
};

class MemoryFiles {
public:
    ~MemoryFiles() { EXPECT_TRUE(fs::is_empty(dir_.path())) << "a call reached the host's files"; }
    pc98::FileStore* store() { return &store_; }
    void put(const fs::path& path, const std::string& bytes) {
        store_.put(path.string(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::string held(const fs::path& path) const {
        const std::vector<uint8_t> b = store_.contents(path.string());
        return std::string(b.begin(), b.end());
    }
    bool contains(const fs::path& path) const { return store_.contains(path.string()); }
    std::string where(const std::string& path) const { return path; }
    const fs::path& dir() const { return dir_.path(); }
    pc98::MemoryFileStore& memory() { return store_; }

private:
    test_support::ScratchCurrentDir dir_{"dos_memory_" + test_support::current_test_name()};
    pc98::MemoryFileStore store_;
};

template <typename Files>
class DosFiles : public ::testing::Test {
protected:
    static pc98::DosMachineConfig config(Files& files) {
        pc98::DosMachineConfig c;
        c.program_path = kShownProgram;
        c.program_image = kProgramImage;
        c.file_store = files.store();
        return c;
    }

    Files files;
    pc98::DosMachine m{config(files)};
    FileCalls calls{m};
};

using HostDosFiles = DosFiles<HostFiles>;
using MemoryDosFiles = DosFiles<MemoryFiles>;

struct StoreName {
    template <typename Files>
    static std::string GetName(int) {
        return std::is_same_v<Files, HostFiles> ? "HostFiles" : "MemoryFiles";
    }
};
using BothStores = ::testing::Types<HostFiles, MemoryFiles>;

}  // namespace dos_test
