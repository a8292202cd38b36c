#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_store.h"

namespace pc98 {

// DOS files as host files. A plain name is looked up in the current
// directory, other paths as host paths; a path component that does not
// exist as written is matched against its directory without regard to
// ASCII case, as DOS names have none. Only regular files open: an open never
// waits on a named pipe, and a pipe or a device opens as no file at all.
//
// A name not there as written is looked up in a listing of its folder, read
// once and kept while the folder's identity and modification time stay the
// same and the store itself changes no file (a program asking for many names
// that are not there, say every replay file, reads the folder once).
class HostFileStore : public FileStore {
public:
    std::unique_ptr<StoreFile> open(const std::string& path, int flags, StoreError& error) override;
    StoreError remove(const std::string& path) override;
    StoreError rename(const std::string& from, const std::string& to) override;
    // The host file, as an absolute path.
    std::string where(const std::string& path) const override;

private:
    // The names in one folder, and what the folder was when they were read.
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        std::vector<std::string> names;
    };

    // The host file that `path` names, its case matched where it is not there as written.
    std::string resolve(const std::string& path) const;
    // The folder's names, read again when it changed; null when it cannot be read.
    const Listing* listing(const std::string& folder) const;
    // A change made through the store: every listing is read again.
    void forget_listings() { listings_.clear(); }

    mutable std::unordered_map<std::string, Listing> listings_;
};

}  // namespace pc98
