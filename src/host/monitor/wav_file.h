#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

    std::unique_ptr<uint8_t[]> buffer_;
    size_t buffered_ = 0;
    int fd_ = -1;
    uint32_t sample_rate_ = 0;
    uint64_t samples_ = 0;  // handed over
    uint64_t reached_ = 0;  // bytes the system took, the header's among them
    std::string path_;
    std::string error_;
};
