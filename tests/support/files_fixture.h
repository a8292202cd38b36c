#pragma once
// A fresh machine with a scratch directory as the current directory, on the
// game's globals as a new process has them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "machine/machine.h"
#include "shell/game_reset.h"
#include "support/scratch_dir.h"
#include "support/test_name.h"

class FilesTest : public ::testing::Test {
protected:
    explicit FilesTest(const pc98::DosMachineConfig& config = {})
        : machine_(config), dir_("files_" + test_support::current_test_name()) {
        game_reset();
    }

    // A heap taken from DOS, with the file buffer as main sets it up.
    void buffered_heap() {
        ASSERT_NE(mem_heap_from_dos(), 0);
        ASSERT_NE(file_buffer_take(), 0);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static void write_host(const std::string& p, const std::vector<uint8_t>& bytes) {
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<uint8_t> read_host(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    pc98::DosMachine machine_;
    test_support::ScratchCurrentDir dir_;
};

// Bytes 0, 1, 2 ... wrapping at 251, so that no two pieces of a file look alike.
inline std::vector<uint8_t> counting_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i % 251);
    return v;
}
