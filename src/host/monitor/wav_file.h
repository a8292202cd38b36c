#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A WAV file of 16-bit mono samples (RIFF, PCM), written as they come; the
// header's sizes are filled in when the file is closed, for the samples the
// file holds. A write that fails (a full disk, a size limit, a reader gone)
// ends the writing; error() then says what and where.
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
    bool is_open() const { return file_ != nullptr; }
    // Empty while every write has succeeded.
    const std::string& error() const { return error_; }

private:
    void fail(int err);
    // The file's buffer: the samples reach the system in writes of this size.
    static constexpr size_t kBufferBytes = size_t(1) << 18;
    // On a big-endian host samples are turned into the file's byte order a
    // block at a time and handed over one block a call; a little-endian
    // host hands them over as they are.
    static constexpr size_t kBlockSamples = 2048;

    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
    uint32_t sample_rate_ = 0;
    uint64_t samples_ = 0;
    std::array<uint8_t, kBlockSamples * kBytesPerSample> block_{};
    std::string path_;
    std::string error_;
};
