/*
 * Keeps files as byte vectors in a map keyed by bare lower-case name, and gives out handles that
 * work on those vectors directly. Map and handles share ownership of a file, so handles on one
 * name see each other's writes and keep their bytes after an unlink. Handle errors are reported
 * through errno, volume errors as DOS codes.
 */
#include "memory_volume.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp932.h"
#include "dos.h"

namespace pc98 {

// Access modes are values to compare, not separate bits: O_RDWR differs from both and so allows
// both.
MemoryHandle::MemoryHandle(std::shared_ptr<MemoryFile> file, int access)
    : file_(std::move(file)), readable_(access != O_WRONLY), writable_(access != O_RDONLY) {}

ssize_t MemoryHandle::pread(uint8_t* dst, size_t n, uint32_t at) const {
    if (!readable_) {
        errno = EBADF;
        return -1;
    }
    const std::vector<uint8_t>& b = file_->bytes;
    // Reading at or past the end gives 0, and the test keeps the subtraction below from wrapping.
    // A read of 8 bytes at 6 in a 10-byte file gives 4.
    if (at >= b.size()) return 0;
    const size_t got = std::min(n, b.size() - at);
    std::memcpy(dst, b.data() + at, got);
    return ssize_t(got);
}

ssize_t MemoryHandle::pwrite(const uint8_t* src, size_t n, uint32_t at) {
    if (!writable_ || at >= kSizeLimit) {
        errno = writable_ ? ENOSPC : EBADF;
        return -1;
    }
    // A write that crosses the limit is cut short, not refused: 10 bytes at kSizeLimit - 4 store
    // 4.
    const size_t put = std::min(n, size_t(kSizeLimit - at));
    std::vector<uint8_t>& b = file_->bytes;
    if (b.size() < at + put) b.resize(at + put);  // a gap reads as zeros
    std::memcpy(b.data() + at, src, put);
    return ssize_t(put);
}

int MemoryHandle::ftruncate(uint32_t size) {
    if (!writable_ || size > kSizeLimit) {
        errno = writable_ ? EFBIG : EBADF;
        return -1;
    }
    file_->bytes.resize(size);
    return 0;
}

// "A:\DATA\Save.DAT" becomes "save.dat". A path that ends in a separator gives an empty key, which
// open() and rename() refuse.
std::string MemoryVolume::key(const std::string& name) {
    size_t part = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (pc98::cp932_lead(c)) {
            ++i;  // the trail byte of a two-byte character is no separator
            continue;
        }
        if (c == ':' || c == '/' || c == '\\') part = i + 1;
    }
    std::string k = name.substr(part);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return k;
}

void MemoryVolume::put(const std::string& name, const uint8_t* data, size_t size) {
    // An existing file object is refilled, not replaced, so handles already open see the new
    // bytes.
    std::shared_ptr<MemoryFile>& f = files_[key(name)];
    if (!f) f = std::make_shared<MemoryFile>();
    f->bytes.assign(data, data + size);
}

std::vector<uint8_t> MemoryVolume::contents(const std::string& name) const {
    const auto it = files_.find(key(name));
    return it == files_.end() ? std::vector<uint8_t>{} : it->second->bytes;
}

std::unique_ptr<MemoryHandle> MemoryVolume::open(const std::string& name, int flags, uint16_t& error) {
    const std::string k = key(name);
    if (k.empty()) {
        error = Dos::kPathNotFound;
        return nullptr;
    }
    auto it = files_.find(k);
    if (it == files_.end()) {
        if (!(flags & O_CREAT)) {
            error = Dos::kFileNotFound;
            return nullptr;
        }
        it = files_.emplace(k, std::make_shared<MemoryFile>()).first;
    }
    // This empties the shared bytes, so other open handles see the file shrink too.
    if (flags & O_TRUNC) it->second->bytes.clear();
    return std::make_unique<MemoryHandle>(it->second, flags & O_ACCMODE);
}

uint16_t MemoryVolume::unlink(const std::string& name) {
    // Handles still open keep the file, as on the host's disk.
    return files_.erase(key(name)) ? 0 : Dos::kFileNotFound;
}

uint16_t MemoryVolume::rename(const std::string& from, const std::string& to) {
    const auto it = files_.find(key(from));
    if (it == files_.end()) return Dos::kFileNotFound;
    const std::string k = key(to);
    if (k.empty()) return Dos::kPathNotFound;
    // As on DOS, an existing target is not replaced.
    if (files_.count(k)) return Dos::kAccessDenied;
    // The pointer is taken out before erase() destroys its entry. The file object stays the same,
    // so open handles and the time stamp carry over.
    std::shared_ptr<MemoryFile> file = std::move(it->second);
    files_.erase(it);
    files_.emplace(k, std::move(file));
    return 0;
}

}  // namespace pc98
