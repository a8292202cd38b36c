#include "memory_volume.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "dos.h"

namespace pc98 {

MemoryVolume::~MemoryVolume() {
    for (const auto& [name, fd] : files_) ::close(fd);
}

std::string MemoryVolume::key(const std::string& name) {
    size_t part = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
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

int MemoryVolume::file(const std::string& name, bool create) {
    const std::string k = key(name);
    const auto it = files_.find(k);
    if (it != files_.end()) return it->second;
    if (!create || k.empty()) return -1;
    const int fd = ::memfd_create("zoltrax_volume", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memory volume: memfd_create failed");
    files_.emplace(k, fd);
    return fd;
}

void MemoryVolume::put(const std::string& name, const uint8_t* data, size_t size) {
    const int fd = file(name, true);
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0 || (size && ::pwrite(fd, data, size, 0) != ssize_t(size)))
        throw std::runtime_error("memory volume: cannot fill " + name);
}

void MemoryVolume::remove(const std::string& name) { unlink(name); }

bool MemoryVolume::contains(const std::string& name) const { return files_.count(key(name)) != 0; }

std::vector<uint8_t> MemoryVolume::contents(const std::string& name) const {
    const auto it = files_.find(key(name));
    if (it == files_.end()) return {};
    const off_t size = ::lseek(it->second, 0, SEEK_END);
    std::vector<uint8_t> out(size > 0 ? size_t(size) : 0);
    if (!out.empty() && ::pread(it->second, out.data(), out.size(), 0) != ssize_t(out.size())) out.clear();
    return out;
}

int MemoryVolume::open(const std::string& name, int flags) {
    const int fd = file(name, (flags & O_CREAT) != 0);
    if (fd < 0) return key(name).empty() ? -Dos::kPathNotFound : -Dos::kFileNotFound;
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) return -Dos::kAccessDenied;
    // A new open file of its own (position, access mode) on the same memory.
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const int handle = ::open(self, (flags & O_ACCMODE) | O_CLOEXEC);
    return handle < 0 ? -Dos::kTooManyOpenFiles : handle;
}

uint16_t MemoryVolume::unlink(const std::string& name) {
    const auto it = files_.find(key(name));
    if (it == files_.end()) return Dos::kFileNotFound;
    // Handles still open keep the memory, as on the host's disk.
    ::close(it->second);
    files_.erase(it);
    return 0;
}

uint16_t MemoryVolume::rename(const std::string& from, const std::string& to) {
    const auto it = files_.find(key(from));
    if (it == files_.end()) return Dos::kFileNotFound;
    const std::string k = key(to);
    if (k.empty()) return Dos::kPathNotFound;
    // As on DOS, an existing target is not replaced.
    if (files_.count(k)) return Dos::kAccessDenied;
    const int fd = it->second;
    files_.erase(it);
    files_.emplace(k, fd);
    return 0;
}

}  // namespace pc98
