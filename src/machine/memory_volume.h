#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc98 {

// One file of a memory volume: its bytes and its DOS time stamp.
struct MemoryFile {
    static constexpr uint16_t kEpochDate = 0x0021;  // 1 January 1980
    std::vector<uint8_t> bytes;
    uint16_t time = 0;
    uint16_t date = kEpochDate;
};

// A DOS handle's open memory file, used as a host descriptor would be.
class MemoryHandle {
public:
    // A file holds at most this much; writes beyond act as a full disk.
    static constexpr uint32_t kSizeLimit = 16u << 20;

    // `access` is O_RDONLY, O_WRONLY or O_RDWR.
    MemoryHandle(std::shared_ptr<MemoryFile> file, int access);

    // As pread, pwrite and ftruncate: bytes moved (0 for ftruncate), or -1
    // with errno EBADF where the access forbids it, ENOSPC past the limit.
    ssize_t pread(uint8_t* dst, size_t n, uint32_t at) const;
    ssize_t pwrite(const uint8_t* src, size_t n, uint32_t at);
    int ftruncate(uint32_t size);
    uint32_t size() const { return uint32_t(file_->bytes.size()); }
    MemoryFile& file() { return *file_; }

private:
    std::shared_ptr<MemoryFile> file_;
    bool readable_;
    bool writable_;
};

// Files kept in host memory instead of on the host's disk, for a caller that
// serves the program many short-lived inputs. A machine given a volume
// (MachineConfig::memory_volume) opens, creates, deletes and renames every
// DOS path here and never on the host's file system. The volume is one
// folder: a path's drive and directories are dropped, and names compare
// without regard to ASCII case.
class MemoryVolume {
public:
    // Makes `name` hold exactly these bytes, creating it when missing.
    void put(const std::string& name, const uint8_t* data, size_t size);
    // Removes `name`, if it is there.
    void remove(const std::string& name) { unlink(name); }
    bool contains(const std::string& name) const { return files_.count(key(name)) != 0; }
    // The bytes `name` holds; empty when it is missing.
    std::vector<uint8_t> contents(const std::string& name) const;

    // DOS operations. open() takes the host's O_RDONLY, O_WRONLY, O_RDWR,
    // with O_CREAT and O_TRUNC to create and empty; it sets `error` to the
    // DOS error code when it gives nothing. The others give 0 or the code.
    std::unique_ptr<MemoryHandle> open(const std::string& name, int flags, uint16_t& error);
    uint16_t unlink(const std::string& name);
    uint16_t rename(const std::string& from, const std::string& to);

private:
    static std::string key(const std::string& name);

    std::map<std::string, std::shared_ptr<MemoryFile>> files_;
};

}  // namespace pc98
