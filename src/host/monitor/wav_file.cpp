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
constexpr size_t kHeaderBytes = 44;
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
    fd_ = open_output_over(path, error);
    if (fd_ < 0) return false;
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferBytes);
    path_ = path;
    error_.clear();
    sample_rate_ = sample_rate;
    samples_ = 0;
    reached_ = 0;
    const auto h = header(sample_rate_, 0);
    std::copy(h.begin(), h.end(), buffer_.get());
    buffered_ = h.size();
    return true;
}

void WavFile::fail(int err) {
    if (error_.empty()) error_ = output_error(path_, err);
}

void WavFile::write(const int16_t* samples, size_t n) {
    if (fd_ < 0 || !error_.empty()) return;
    if (samples_ + n > kMaxSamples) n = size_t(kMaxSamples - samples_);
    while (n > 0 && error_.empty()) {
        const size_t block = std::min(n, (kBufferBytes - buffered_) / kBytesPerSample);
        uint8_t* const to = buffer_.get() + buffered_;
        // A little-endian host's samples are the file's bytes already.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(to, samples, block * kBytesPerSample);
        else
            for (size_t i = 0; i < block; ++i) put16(to + i * kBytesPerSample, uint16_t(samples[i]));
        buffered_ += block * kBytesPerSample;
        samples_ += block;
        samples += block;
        n -= block;
        if (buffered_ + kBytesPerSample > kBufferBytes) flush();
    }
}

void WavFile::flush() {
    const uint8_t* from = buffer_.get();
    size_t left = buffered_;
    buffered_ = 0;
    while (left > 0) {
        const ssize_t took = ::write(fd_, from, left);
        if (took < 0 && errno == EINTR) continue;
        if (took <= 0) return fail(took < 0 ? errno : EIO);
        reached_ += uint64_t(took);
        from += took;
        left -= size_t(took);
    }
}

void WavFile::close() {
    if (fd_ < 0) return;
    if (error_.empty()) flush();
    // The header counts the whole samples that reached the file, however
    // many were handed over: a write cut short leaves fewer.
    uint64_t data_bytes = samples_ * kBytesPerSample;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) st.st_mode = 0;
    if (S_ISREG(st.st_mode)) {
        const uint64_t held = reached_ > kHeaderBytes ? reached_ - kHeaderBytes : 0;
        data_bytes = std::min(data_bytes, held - held % kBytesPerSample);
        // What the last run's file held past this run's end goes.
        if (::ftruncate(fd_, off_t(kHeaderBytes + data_bytes)) != 0) fail(errno);
    }
    // A pipe keeps the header it was given first.
    const auto h = header(sample_rate_, uint32_t(data_bytes));
    if (S_ISREG(st.st_mode) && ::pwrite(fd_, h.data(), h.size(), 0) != ssize_t(h.size())) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
}
