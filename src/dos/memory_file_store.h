#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_store.h"

namespace pc98 {

// One file of a memory store: its bytes and its DOS time stamp.
struct MemoryFile {
    static constexpr uint16_t kEpochDate = 0x0021;  // 1 January 1980
    std::vector<uint8_t> bytes;
    DosStamp stamp{0, kEpochDate};
};

// DOS files kept in host memory instead of on the host's disk, for a caller
// that serves the program many short-lived inputs (the fuzz targets). The
// store is one folder: a path's drive and directories are dropped, and names
// compare without regard to ASCII case. A handle open on a file keeps it
// after it is deleted, as on the host's disk. A deleted file no handle holds
// keeps its storage for the next file made, and names are looked up without
// allocation, so serving the same files again and again allocates nothing.
class MemoryFileStore : public FileStore {
public:
    // A file holds at most this much; writes beyond act as a full disk.
    static constexpr uint32_t kSizeLimit = 16u << 20;

    // Makes `name` hold exactly these bytes, creating it when missing.
    void put(const std::string& name, const uint8_t* data, size_t size);
    // The bytes of `name`, created empty when missing, for the caller to
    // fill in place; they stay where they are while the file keeps its name.
    std::vector<uint8_t>& bytes(const std::string& name);
    bool contains(const std::string& name) const { return files_.count(key(name)) != 0; }
    // The bytes `name` holds; empty when it is missing.
    std::vector<uint8_t> contents(const std::string& name) const;

    std::unique_ptr<StoreFile> open(const std::string& path, int flags, StoreError& error) override;
    StoreError remove(const std::string& path) override;
    StoreError rename(const std::string& from, const std::string& to) override;
    // The path as the DOS gave it.
    std::string where(const std::string& path) const override { return path; }

private:
    // Names by length, then byte by byte from the last, in a plain loop: the
    // C library's memcmp is the sanitizers' in a fuzz build, and reports
    // every name it compares to the fuzzer. The folder's names mostly share
    // their start and differ in the extension's number, so most compares end
    // at the first byte looked at; nothing walks the folder in this order.
    struct NameOrder {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const {
            if (a.size() != b.size()) return a.size() < b.size();
            for (size_t i = a.size(); i > 0; --i)
                if (a[i - 1] != b[i - 1]) return uint8_t(a[i - 1]) < uint8_t(b[i - 1]);
            return false;
        }
    };
    using Files = std::map<std::string, std::shared_ptr<MemoryFile>, NameOrder>;
    // Deleted files kept for reuse; more are given back.
    static constexpr size_t kSparesKept = 16;

    // The name's last part in lower case, in storage kept from call to call.
    const std::string& key(const std::string& name) const;
    // A new, empty file under `key`.
    Files::iterator create(const std::string& key);
    // Takes the file out of the folder, keeping its storage when no handle
    // holds it.
    void drop(Files::iterator it);

    Files files_;
    std::vector<Files::node_type> spares_;
    mutable std::string key_;
};

}  // namespace pc98
