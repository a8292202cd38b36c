#include "host/monitor/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>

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
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    sample_rate_ = sample_rate;
    samples_ = 0;
    const auto h = header(sample_rate_, 0);
    std::fwrite(h.data(), 1, h.size(), file_);
    return true;
}

void WavFile::write(const int16_t* samples, size_t n) {
    if (!file_) return;
    if (samples_ + n > kMaxSamples) n = size_t(kMaxSamples - samples_);
    samples_ += n;
    while (n > 0) {
        const size_t block = n < kBlockSamples ? n : kBlockSamples;
        for (size_t i = 0; i < block; ++i)
            put16(block_.data() + i * kBytesPerSample, uint16_t(samples[i]));  // little-endian whatever the host
        std::fwrite(block_.data(), kBytesPerSample, block, file_);
        samples += block;
        n -= block;
    }
}

void WavFile::close() {
    if (!file_) return;
    const auto h = header(sample_rate_, uint32_t(samples_ * kBytesPerSample));
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), file_);
    std::fclose(file_);
    file_ = nullptr;
}
