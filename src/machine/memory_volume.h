#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc98 {

// Files kept in host memory instead of on the host's disk, for a caller that
// serves the program many short-lived inputs. A machine given a volume
// (MachineConfig::memory_volume) opens, creates, deletes and renames every
// DOS path here and never on the host's file system. The volume is one
// folder: a path's drive and directories are dropped, and names compare
// without regard to ASCII case. Each file is an anonymous memory file of the
// host, so a DOS handle reads, writes, seeks and sizes it as a disk file.
class MemoryVolume {
public:
    MemoryVolume() = default;
    ~MemoryVolume();
    MemoryVolume(const MemoryVolume&) = delete;
    MemoryVolume& operator=(const MemoryVolume&) = delete;

    // Makes `name` hold exactly these bytes, creating it when missing.
    void put(const std::string& name, const uint8_t* data, size_t size);
    // Removes `name`, if it is there.
    void remove(const std::string& name);
    bool contains(const std::string& name) const;
    // The bytes `name` holds; empty when it is missing.
    std::vector<uint8_t> contents(const std::string& name) const;

    // DOS operations. open() gives a new host descriptor with the access of
    // `flags` (O_RDONLY, O_WRONLY, O_RDWR; O_CREAT and O_TRUNC create and
    // empty) or, negated, the DOS error code. The others give 0 or the code.
    int open(const std::string& name, int flags);
    uint16_t unlink(const std::string& name);
    uint16_t rename(const std::string& from, const std::string& to);

private:
    static std::string key(const std::string& name);
    int file(const std::string& name, bool create);

    std::map<std::string, int> files_;  // key -> memory file descriptor
};

}  // namespace pc98
