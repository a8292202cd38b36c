#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/monitor/write_behind.h"

// A WAV file of 16-bit mono samples (RIFF, PCM), written as they come; the
// header's sizes are filled in when the file is closed, for the samples the
// file holds. A file the last run left is written over from its start and
// cut at the close to what this run wrote. A write that fails (a full disk,
// a size limit, a reader gone) ends the writing; error() then says what and
// where.
class WavFile {
public:
    static constexpr uint16_t kBytesPerSample = 2;

    WavFile() = default;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    ~WavFile() { close(); }

    // False with `error` set when the file cannot be made.
    bool open(const std::string& path, uint32_t sample_rate, std::string& error);
    // From now on, until the close, the file's bytes reach the system on a
    // thread of their own (WriteBehind): a write that fills the buffer no
    // longer waits for the system, and one that fails is said by the next
    // write or the close. False, the bytes staying on the caller's thread,
    // when no thread can be started.
    bool write_behind();
    void write(const int16_t* samples, size_t n);
    void close();
    bool is_open() const { return fd_ >= 0; }
    // Empty while every write has succeeded.
    const std::string& error() const { return error_; }

private:
    void fail(int err);
    // Hands the buffered bytes to the system.
    void flush();
    // The file's bytes reach the system in writes of this size.
    static constexpr size_t kBufferBytes = size_t(1) << 18;

    // The bytes not yet handed over, with room for kBufferBytes.
    std::vector<uint8_t> buffer_;
    std::unique_ptr<WriteBehind> behind_;
    int fd_ = -1;
    uint32_t sample_rate_ = 0;
    uint64_t samples_ = 0;  // handed over
    uint64_t reached_ = 0;  // bytes the system took, the header's among them
    std::string path_;
    std::string error_;
};
