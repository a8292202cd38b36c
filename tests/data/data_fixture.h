#pragma once
// A machine with the heap, the file buffer and the pack redirection set up
// as the program's start does, on the built program file; the current
// directory is an empty scratch directory, so every plain name comes from
// the pack.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/patterns.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "support/files_fixture.h"

inline const std::string BUILD_DIR = ZOLTRAX_BINARY_DIR;
inline const std::string DATA_DIR = BUILD_DIR + "/data";
inline const std::string PROGRAM = BUILD_DIR + "/zoltrax";

class DataTest : public FilesTest {
protected:
    DataTest() {
        buffered_heap();
        pack_install(PROGRAM.c_str());
    }
    ~DataTest() override { pack_remove(); }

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
};

// What each course of the course list is expected to have: its map's rows,
// its position file's points, its overlay maps; in the list's order.
struct ShippedCourse {
    int16_t number;
    uint32_t rows;
    uint16_t points;
    int16_t overlays;
};
inline constexpr ShippedCourse SHIPPED[] = {
    {0, 512, 19, 0}, {1, 512, 17, 0}, {3, 256, 18, 0}, {5, 512, 29, 1}, {14, 512, 24, 1}};
