#pragma once
// A machine with the heap, the file buffer and the pack redirection set up
// as the program's start does, on the built program file; the current
// directory is an empty scratch directory, so every plain name comes from
// the pack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/memory_blocks.h"
#include "graphics/patterns.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/record_book.h"

inline const std::string BUILD_DIR = ZOLTRAX_BINARY_DIR;
inline const std::string DATA_DIR = BUILD_DIR + "/data";
inline const std::string PROGRAM = BUILD_DIR + "/zoltrax";

inline std::vector<uint8_t> host_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataTest : public ::testing::Test {
protected:
    DataTest() : machine_(pc98::MachineConfig{}) {
        mem_heap_init(0, 0);
        file_handle = -1;
        file_buffer_size = 0;
        buffer_index = buffer_fill = 0;
        file_base = 0;
        pack_state = PackState{FarPtr{}, 0, nullptr, -1, {}, PACK_DEFAULT_KEY, 512};
        std::memset(pattern_size, 0, sizeof pattern_size);
        std::memset(pattern_segment, 0, sizeof pattern_segment);
        pattern_count = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("zoltrax_data_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        EXPECT_NE(mem_heap_from_dos(), 0);
        const uint16_t buf = mem_alloc(1024);
        file_buffer = FarPtr{buf, 0};
        file_buffer_size = 1024;
        pack_install(PROGRAM.c_str());
    }
    ~DataTest() override {
        pack_remove();
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
        mem_heap_init(0, 0);
        file_handle = -1;
        file_buffer_size = 0;
    }

    // A whole file read through DOS (and so through the pack redirection).
    static std::vector<uint8_t> dos_bytes(const char* name) {
        std::vector<uint8_t> out;
        const int16_t h = sys_open_read(name);
        if (h < 0) return out;
        uint8_t chunk[4096];
        for (;;) {
            int32_t n = sys_read(h, chunk, sizeof chunk);
            if (n <= 0) break;
            out.insert(out.end(), chunk, chunk + n);
        }
        sys_close(h);
        return out;
    }

    std::filesystem::path dir_, old_dir_;
    pc98::Machine machine_;
};

// A course that has a map, with its position file's expected point count.
struct ShippedCourse {
    int16_t number;
    uint32_t rows;
    uint16_t points;
    int16_t overlays;
};
inline constexpr ShippedCourse SHIPPED[] = {{0, 512, 19, 0}, {1, 512, 17, 0}, {3, 256, 18, 0}, {5, 512, 29, 1}, {14, 512, 24, 1}};
