#pragma once
// Where the DOS keeps its files. The DOS is given one store when it starts:
// the host's file system (HostFileStore) or files held in memory
// (MemoryFileStore). Everything else about files is the DOS's own, the same
// for either store: the handle table and positions, the program's path
// shown elsewhere than its image, the hook before a change, the reports of
// failures and the last file opened.
//
// The DOS hands a store paths it has already made host-like: no drive
// letter, folders separated by slashes.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pc98 {

// A DOS file time stamp: the time as hours (5 bits), minutes (6) and
// seconds / 2 (5); the date as years since 1980 (7), month (4) and day (5).
struct DosStamp {
    uint16_t time;
    uint16_t date;
};

// The reason a store gives for a path that is there but is no regular file.
constexpr int kNotRegular = -1;

// A call a store could not make.
struct StoreError {
    uint16_t code = 0;  // the DOS error code the program gets; 0: done
    // Why the store's medium refused the call (an errno value, or
    // kNotRegular), which the DOS reports; 0 where the call broke a rule of
    // DOS instead (no such file to delete, a rename onto an existing name),
    // which is no failure to report.
    int reason = 0;
};

// One open file of a store.
class StoreFile {
public:
    virtual ~StoreFile() = default;
    // As pread, pwrite and ftruncate: the bytes moved (0 for truncate), or
    // -1 with errno set.
    virtual ssize_t read_at(uint8_t* dst, size_t n, uint32_t at) = 0;
    virtual ssize_t write_at(const uint8_t* src, size_t n, uint32_t at) = 0;
    virtual int truncate(uint32_t size) = 0;
    // The file's size in bytes; 0 when the store cannot tell.
    virtual uint64_t size() const = 0;
    // The time stamp; nothing when the store cannot tell.
    virtual std::optional<DosStamp> stamp() const = 0;
    // False when the store cannot set it.
    virtual bool set_stamp(DosStamp stamp) = 0;
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // `flags` are the host's O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT and
    // O_TRUNC to create a file or empty it, or O_CREAT and O_EXCL to create
    // one only where nothing has the name (else kFileExists, EEXIST). Null,
    // with `error` set, when the store cannot open it.
    virtual std::unique_ptr<StoreFile> open(const std::string& path, int flags, StoreError& error) = 0;
    virtual StoreError remove(const std::string& path) = 0;
    // As on DOS, an existing file at `to` is not replaced.
    virtual StoreError rename(const std::string& from, const std::string& to) = 0;
    // The file at `path` as a report names it.
    virtual std::string where(const std::string& path) const = 0;
};

}  // namespace pc98
