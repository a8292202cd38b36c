#pragma once
// A private directory made once per fuzzing process, where the plain file
// names the loaders open resolve; and host-file and heap helpers. The
// process enters the directory only while one input runs (InScratchDir), so
// that the fuzzer's own relative paths (corpus, artifacts) keep their
// meaning. Included by exactly one source of each target.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/memory_blocks.h"
#include "machine/bus.h"

// A plain array, not a string: it must outlive the clean-up at exit.
inline const char* fuzz_scratch_dir() {
    static char dir[] = "/tmp/zoltrax_fuzz_XXXXXX";
    static const bool made = [] {
        if (!mkdtemp(dir)) __builtin_trap();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)made;
    return dir;
}

class InScratchDir {
public:
    InScratchDir() {
        static const int home = open(".", O_RDONLY | O_DIRECTORY);
        home_ = home;
        if (home_ < 0 || chdir(fuzz_scratch_dir()) != 0) __builtin_trap();
    }
    ~InScratchDir() {
        if (fchdir(home_) != 0) __builtin_trap();
    }
    InScratchDir(const InScratchDir&) = delete;
    InScratchDir& operator=(const InScratchDir&) = delete;

private:
    int home_;
};

// A crash inside an input happens in the scratch directory: the crashing
// input is written where the fuzzer was started unless told otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return 0;
    static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
    return 0;
}

inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
}

// Paragraphs the heap can still give: the unallocated middle and every free
// block on the chain.
inline uint32_t fuzz_heap_free_paragraphs() {
    uint32_t free = uint32_t(heap_lowest - heap_bottom);
    for (uint16_t h = heap_lowest; h < heap_top; h = peekw(h, 2)) {
        const uint16_t next = peekw(h, 2);
        if (next <= h) __builtin_trap();  // a broken chain
        if (peekw(h, 0) == 0) free += uint32_t(next - h);
    }
    return free;
}

// A fresh, empty heap from DOS, the last one given back first, with the
// 1024-byte file buffer the game takes at start as its first block.
inline void fuzz_fresh_heap() {
    if (heap_start) sys_free(heap_start);
    mem_heap_init(0, 0);
    if (!mem_heap_from_dos()) __builtin_trap();
    const uint16_t buffer = mem_alloc(1024);
    if (buffer == 0) __builtin_trap();
    file_buffer = FarPtr{buffer, 0};
    file_buffer_size = 1024;
}
