#pragma once
// The machine every input of a target runs on, made at the first input on
// the game's globals as a new process has them, with its DOS files in a
// memory store: inputs are served as files without touching the host's
// disk. The program is shown as A:\ZOLTRAX, so the
// files it keeps beside itself have their plain names. Heap helpers.
#include <cstdint>
#include <cstring>
#include <string>

#include "dos/dos_machine.h"
#include "dos/memory_file_store.h"
#include "files/buffered_file.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "machine/bus.h"
#include "shell/game_reset.h"

constexpr const char* FUZZ_PROGRAM_PATH = "A:\\ZOLTRAX";

// The game reads no pack member further than this (its largest, the car
// patterns, has 49232 bytes). Run-length data decodes up to 256 times its
// size, so the targets read and seek a member no further.
constexpr uint32_t FUZZ_MEMBER_LIMIT = 0xC400;

inline pc98::MemoryFileStore& fuzz_store() {
    static pc98::MemoryFileStore volume;
    return volume;
}

// What the game writes to the console and standard error (a line about a
// refused file for many inputs) is dropped: written out, it would cost
// more than the input's run.
inline pc98::DosMachine& fuzz_machine() {
    static pc98::DosMachine& machine = []() -> pc98::DosMachine& {
        static pc98::DosMachine m([] {
            pc98::DosMachineConfig config;
            config.file_store = &fuzz_store();
            config.program_path = FUZZ_PROGRAM_PATH;
            game_reset();
            return config;
        }());
        m.dos().console().set_sink([](std::string_view) {});
        m.dos().set_failure_sink([](const std::string&) {});
        return m;
    }();
    return machine;
}

inline void fuzz_put(const char* name, const uint8_t* data, size_t size) { fuzz_store().put(name, data, size); }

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
// file buffer the game takes at start as its first block.
inline void fuzz_fresh_heap() {
    if (heap_start) sys_free(heap_start);
    mem_heap_init(0, 0);
    if (!mem_heap_from_dos() || !file_buffer_take()) __builtin_trap();
}

// FNV-1a over `size` bytes, carried on from `h`.
inline uint64_t fuzz_digest(const void* data, size_t size, uint64_t h = 0xCBF29CE484222325u) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3u;
    return h;
}

// Each input runs on what the inputs before it left behind: an input met
// again (libFuzzer runs the same bytes again now and then) must end in the
// same state, whatever ran in between. `outcome` is a digest of that state.
// The inputs seen are kept in a fixed table, open addressed: an input that
// allocates more than it frees is run a second time by libFuzzer's leak
// check, so a table that grew by one entry per input would double the cost
// of every new input.
inline void fuzz_expect_repeatable(const uint8_t* data, size_t size, uint64_t outcome) {
    struct Seen {
        uint64_t input;
        uint64_t outcome;
        bool used;
    };
    constexpr size_t KEPT = 1u << 14;
    constexpr size_t SLOTS = KEPT * 2;  // at most half full, so probes stay short
    static Seen seen[SLOTS];
    static size_t kept = 0;
    const uint64_t input = fuzz_digest(data, size);
    for (size_t i = size_t(input) % SLOTS;; i = (i + 1) % SLOTS) {
        Seen& s = seen[i];
        if (!s.used) {
            if (kept == KEPT) return;
            s = Seen{input, outcome, true};
            ++kept;
            return;
        }
        if (s.input == input) {
            if (s.outcome != outcome) __builtin_trap();
            return;
        }
    }
}
