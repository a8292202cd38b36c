#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/monitor/batch_handoff.h"

// Hands `n` bytes to the system, adding what it took to `reached`: 0, or
// the errno of the write that failed (EIO for one that took nothing).
int write_all(int fd, const uint8_t* bytes, size_t n, uint64_t& reached);

// A file's bytes handed to the system on a thread of their own, in the
// order given: the giver goes on at once with an emptied buffer. The first
// write that fails ends the writing.
class WriteBehind {
public:
    // Starts the thread; `room`: the bytes of a buffer. Throws
    // std::system_error when no thread can be started.
    WriteBehind(int fd, size_t room);
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind() = default;

    // Takes the bytes, leaving `bytes` empty with the room of a buffer.
    void give(std::vector<uint8_t>& bytes) { thread_.give(bytes); }
    // Returns once every byte given was written (or the writing failed),
    // the thread ended.
    void finish() { thread_.finish(); }
    // The bytes the system took; read once finished.
    uint64_t reached() const { return reached_; }
    // 0 while every write has succeeded, else the failed one's errno.
    int error() const { return error_.load(std::memory_order_acquire); }

private:
    const int fd_;
    uint64_t reached_ = 0;
    std::atomic<int> error_ = 0;
    BatchThread<uint8_t> thread_;
};
