#pragma once
// A prepared machine for the course, panel and record book tests: the
// game's globals as a new process has them, a heap from DOS, and a scratch
// directory as the current directory, where the plain file names resolve.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/buffered_file.h"
#include "files/heap.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "shell/game_reset.h"
#include "support/scratch_dir.h"
#include "support/solid_pattern.h"
#include "support/test_name.h"

// The running test's scratch folder as the current directory.
class ScratchDirectory : public test_support::ScratchCurrentDir {
public:
    ScratchDirectory() : ScratchCurrentDir("course_" + test_support::current_test_name()) {}
};

inline void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PreparedMachine : public ::testing::Test {
protected:
    explicit PreparedMachine(uint32_t memory_kb = 512) : machine(config(memory_kb)) {
        game_reset();
        mem_heap_from_dos();
    }

    static pc98::DosMachineConfig config(uint32_t memory_kb) {
        pc98::DosMachineConfig c;
        c.memory_kb = memory_kb;
        return c;
    }

    ScratchDirectory scratch;
    pc98::DosMachine machine;
};

// Colour 0..15 of a pixel of page `page`, at ring line `line`.
inline int pixel(pc98::Machine& m, int page, int x, int line) {
    int colour = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = m.vram().plane(page, k)[line * 80 + x / 8];
        colour |= ((b >> (7 - x % 8)) & 1) << k;
    }
    return colour;
}
