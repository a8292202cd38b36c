#include "host/monitor/wav_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "host/monitor/output_file.h"
#include "machine/little_endian.h"

namespace {

constexpr uint16_t kChannels = 1;
constexpr uint16_t kBytesPerSample = WavFile::kBytesPerSample;
constexpr long kHeaderBytes = 44;
// The data chunk's size is a 32-bit field.
constexpr uint64_t kMaxSamples = (UINT32_MAX - kHeaderBytes) / kBytesPerSample;

using little_endian::put16;
using little_endian::put32;

std::array<uint8_t, kHeaderBytes> header(uint32_t rate, uint32_t data_bytes) {
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, uint32_t(kHeaderBytes - 8) + data_bytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);  // PCM format chunk size
    put16(h.data() + 20, 1);   // PCM
    put16(h.data() + 22, kChannels);
    put32(h.data() + 24, rate);
    put32(h.data() + 28, rate * kChannels * kBytesPerSample);
    put16(h.data() + 32, kChannels * kBytesPerSample);
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, data_bytes);
    return h;
}

}  // namespace

bool WavFile::open(const std::string& path, uint32_t sample_rate, std::string& error) {
    close();
    file_ = open_output_file(path, error);
    if (!file_) return false;
    if (!buffer_output_file(file_, buffer_, kBufferBytes)) {
        error = output_error(path, errno);
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    path_ = path;
    error_.clear();
    sample_rate_ = sample_rate;
    samples_ = 0;
    const auto h = header(sample_rate_, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) fail(errno);
    return true;
}

void WavFile::fail(int err) {
    if (error_.empty()) error_ = output_error(path_, err);
}

void WavFile::write(const int16_t* samples, size_t n) {
    if (!file_ || !error_.empty()) return;
    if (samples_ + n > kMaxSamples) n = size_t(kMaxSamples - samples_);
    while (n > 0) {
        const size_t block = std::endian::native == std::endian::little ? n : std::min(n, kBlockSamples);
        const void* bytes = samples;
        if constexpr (std::endian::native != std::endian::little) {
            for (size_t i = 0; i < block; ++i) put16(block_.data() + i * kBytesPerSample, uint16_t(samples[i]));
            bytes = block_.data();
        }
        const size_t written = std::fwrite(bytes, kBytesPerSample, block, file_);
        samples_ += written;
        if (written != block) return fail(errno);
        samples += block;
        n -= block;
    }
}

void WavFile::close() {
    if (!file_) return;
    if (std::fflush(file_) != 0) fail(errno);
    // The header counts the whole samples that reached the file, however
    // many were handed over: a write cut short leaves fewer.
    uint64_t data_bytes = samples_ * kBytesPerSample;
    struct stat st {};
    if (::fstat(fileno(file_), &st) != 0) st.st_mode = 0;
    if (S_ISREG(st.st_mode)) {
        const uint64_t held = uint64_t(st.st_size) > uint64_t(kHeaderBytes) ? uint64_t(st.st_size) - kHeaderBytes : 0;
        data_bytes = std::min(data_bytes, held - held % kBytesPerSample);
        if (::ftruncate(fileno(file_), off_t(kHeaderBytes + data_bytes)) != 0) fail(errno);
    }
    // A pipe keeps the header it was given first.
    const auto h = header(sample_rate_, uint32_t(data_bytes));
    if (S_ISREG(st.st_mode) && ::pwrite(fileno(file_), h.data(), h.size(), 0) != ssize_t(h.size())) fail(errno);
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
}
