/*
 * Gathers samples behind a 44-byte header in one buffer, which flush() passes on whenever no
 * further sample fits, by a direct write or through the thread write_behind() starts. open()
 * queues a header with a data size of zero; close() sends the rest, waits for the thread and, in a
 * regular file, cuts the length and rewrites the header. The first error stays in error_ and stops
 * later samples.
 */
#include "host/monitor/wav_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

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
    // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 36 + 1000 = 1036.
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
    // A file still open is finished with its own path, rate and counts before they are replaced.
    close();
    fd_ = open_output_over(path, error);
    if (fd_ < 0) return false;
    buffer_.reserve(kBufferBytes);
    path_ = path;
    error_.clear();
    sample_rate_ = sample_rate;
    samples_ = 0;
    reached_ = 0;
    const auto h = header(sample_rate_, 0);
    buffer_.assign(h.begin(), h.end());
    return true;
}

bool WavFile::write_behind() {
    // A second call keeps the running thread and gives true; with no file open the answer is
    // false.
    if (fd_ < 0 || behind_) return behind_ != nullptr;
    try {
        behind_ = std::make_unique<WriteBehind>(fd_, kBufferBytes);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WavFile::fail(int err) {
    // The first failure is kept, so one that follows from it in close() does not hide the cause.
    if (error_.empty()) error_ = output_error(path_, err);
}

void WavFile::write(const int16_t* samples, size_t n) {
    if (fd_ < 0) return;
    if (behind_ && behind_->error() != 0) fail(behind_->error());
    if (!error_.empty()) return;
    // Samples past the limit are dropped without an error, so the header's 32-bit sizes cannot
    // wrap.
    if (samples_ + n > kMaxSamples) n = size_t(kMaxSamples - samples_);
    while (n > 0 && error_.empty()) {
        const size_t buffered = buffer_.size();
        // The queued header shortens the first block: (262144 - 44) / 2 = 131050 samples, against
        // 131072 in an empty buffer.
        const size_t block = std::min(n, (kBufferBytes - buffered) / kBytesPerSample);
        // A little-endian host's samples are the file's bytes already.
        if constexpr (std::endian::native == std::endian::little) {
            const auto* const bytes = reinterpret_cast<const uint8_t*>(samples);
            buffer_.insert(buffer_.end(), bytes, bytes + block * kBytesPerSample);
        } else {
            buffer_.resize(buffered + block * kBytesPerSample);
            for (size_t i = 0; i < block; ++i) put16(&buffer_[buffered + i * kBytesPerSample], uint16_t(samples[i]));
        }
        samples_ += block;
        samples += block;
        n -= block;
        // Flushing as soon as no sample fits leaves room for at least one on the next pass, so the
        // loop always advances.
        if (buffer_.size() + kBytesPerSample > kBufferBytes) flush();
    }
}

void WavFile::flush() {
    if (behind_) return behind_->give(buffer_);
    const int err = write_all(fd_, buffer_.data(), buffer_.size(), reached_);
    buffer_.clear();
    if (err != 0) fail(err);
}

void WavFile::close() {
    if (fd_ < 0) return;
    if (error_.empty()) flush();
    if (behind_) {
        // The thread must have ended before reached() is read.
        behind_->finish();
        reached_ = behind_->reached();
        if (behind_->error() != 0) fail(behind_->error());
        behind_.reset();
    }
    // The header counts the whole samples that reached the file, however
    // many were handed over: a write cut short leaves fewer.
    uint64_t data_bytes = samples_ * kBytesPerSample;
    struct stat st {};
    // A file that cannot be examined is treated like a pipe: neither cut nor given a new header.
    if (::fstat(fd_, &st) != 0) st.st_mode = 0;
    if (S_ISREG(st.st_mode)) {
        // With 1047 bytes reached, 1003 lie past the header and 1002 count, which is 501 whole
        // samples. Fewer than 44 reached gives 0 rather than wrapping.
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
